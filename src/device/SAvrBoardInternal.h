// What the board connection's files share: settings texts and error reports.
#pragma once

#include "KIV_UTIL/SString.h"

class SComPort;

namespace avrBoard {

// The port of a settings text: everything before its first ",".
SString portOf(const SString& settings);
SString afterComma(const SString& entry);
int isSerialSettings(const SString& settings);
// A serial settings text keeps its port name as given and has the rest in capitals; any other
// port text ("lpt1", "usb") is put in capitals.
SString normalSettings(const SString& settings);
// The folder of the avrdude the tool locator finds; "" when there is none.
SString avrdudeFolder(const SString& toolChainBin);
void errorBox(const SString& text);
// The port's error text moves into the board's, so it is reported once.
void takePortError(SString& errorText, SComPort& port);

}  // namespace avrBoard
