// A counted handle on an object of a page: the registry script of the page holds the object, the
// program holds its number. The stand-in for the object pointers the DOM wrappers pass around.
#pragma once

#include <cstdint>
#include <memory>

#include "KIV_UTIL/SString.h"

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006);

class DomRegistry;

class SDispatch {
public:
    SDispatch() = default;
    // Ids above 0 are registry entries, released when the last handle goes; 0 is the document and
    // -1 the window of the page.
    SDispatch(const std::shared_ptr<DomRegistry>& registry, int id, unsigned generation, const SString& kinds);

    // The registry while the handle still names an object of the page shown now; after a reload
    // every older handle answers null and so behaves as nothing.
    std::shared_ptr<DomRegistry> current() const;
    bool isNull() const { return !ref; }
    int getId() const { return ref ? ref->id : 0; }
    // Kind letters: e element, i input, s select, o option, y style, c collection, v event,
    // d document, w window.
    bool supports(char kind) const { return ref && ref->kinds.find(kind) >= 0; }
    void reset() { ref.reset(); }

private:
    struct Ref {
        std::weak_ptr<DomRegistry> registry;
        int id;
        unsigned generation;
        SString kinds;
        ~Ref();
    };
    std::shared_ptr<Ref> ref;
};
