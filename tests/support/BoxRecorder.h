// Collects the message boxes a test causes, in place of dialogs.
#pragma once

#include <string>
#include <vector>

#include "platform/MessageBox.h"

struct BoxRecorder {
    std::vector<MessageBoxRequest> boxes;

    BoxRecorder()
    {
        setMessageBoxPresenter([this](const MessageBoxRequest& request) {
            boxes.push_back(request);
            return IDOK;
        });
    }
    ~BoxRecorder() { setMessageBoxPresenter(nullptr); }

    // The one box shown since the last call, checked to be an error box; "" when there was none.
    std::string take()
    {
        if (boxes.empty())
            return "";
        std::string text = boxes.back().text;
        bool errorBox = boxes.size() == 1 && boxes.back().caption == "Fehler !" && boxes.back().type == MB_ICONERROR;
        boxes.clear();
        return errorBox ? text : "not one error box: " + text;
    }
};

// The range-error text a list shows for operation.
inline std::string rangeText(const std::string& list, const std::string& operation, int index, int last)
{
    return "Fehler in der Liste: " + list + "." + operation +
           "(..)\r\nEs wurde ein Element außerhalb des Bereiches angefordert.\r\nAngefordert wurde: " +
           std::to_string(index) + "\r\nmöglich ist: 0..." + std::to_string(last);
}
