// What every DOM wrapper shares: one handle on a page object of its kind, the last result, and the
// forwarding rule (nothing held: false and nothing called; else the call's result, true on S_OK).
#pragma once

#include <initializer_list>
#include <span>
#include <type_traits>

#include "KIV_UTIL/SString.h"
#include "KIV_UTIL/SVariant.h"
#include "html/DomRegistry.h"
#include "html/SDispatch.h"

// One member of a wrapped interface, under the interface's name for it ("get_title", "put_title",
// "click"). page says what it is in the page: a property for get_ and put_ members, else a method;
// "a.b" reaches the property b of the property a; "@op" is an operation of the registry script; null
// marks a member that only the old engine had. By default the page's name is the member's own name.
struct DomMember {
    constexpr DomMember(const char* name) : name(name), page(name + (isProperty(name) ? 4 : 0)) {}
    constexpr DomMember(const char* name, const char* page) : name(name), page(page) {}
    static constexpr bool isProperty(const char* name)
    {
        return (name[0] == 'g' || name[0] == 'p') && (name[1] == 'e' || name[1] == 'u') && name[2] == 't' &&
               name[3] == '_';
    }

    const char* name;
    const char* page;
};
using DomMembers = std::span<const DomMember>;
constexpr const char* oldEngineOnly = nullptr;

// An argument of a member called by its name: a value or an object of the page.
class DomArgument {
public:
    template <typename T>
        requires std::is_constructible_v<SVariant, const T&>
    DomArgument(const T& value) : text(DomRegistry::literal(SVariant(value)))
    {
    }
    DomArgument(const SDispatch& object) : text(DomRegistry::literal(object)) {}
    const SString& literal() const { return text; }

private:
    SString text;
};

class SDomWrapper {
public:
    virtual ~SDomWrapper() = default;

    // The handle field: a getter that hands back an object writes it here.
    SDispatch* getAddress() { return &object; }
    SDispatch* getVoidAddress() { return &object; }
    // Holds the object when it is of this wrapper's kind; else the wrapper is empty.
    void attach(const SDispatch& other);
    // True while the wrapper holds an object of the page shown now.
    bool isValid() const;
    const SDispatch& getInterface() const { return object; }
    HRESULT getLastResult() const { return lastResult; }

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const = 0;

    // Every member of the interface, in its published order.
    virtual DomMembers members() const = 0;
    // Any member of members() by its name, under the forwarding rule. getMember reads a get_ member,
    // putMember writes a put_ member, callMember runs a method; the page's answer goes to value, or
    // to object when it is an object of the page. A member of the old engine only answers false with
    // E_NOTIMPL, a name that is no member of that sort false with DISP_E_UNKNOWNNAME; neither calls
    // the page or writes an out-parameter.
    bool getMember(const char* member, SVariant& value, SDispatch* object = nullptr);
    bool putMember(const char* member, const DomArgument& value);
    bool callMember(const char* member, std::initializer_list<DomArgument> arguments = {}, SVariant* value = nullptr,
                    SDispatch* object = nullptr);

protected:
    explicit SDomWrapper(char kind) : kind(kind) {}

    bool run(const char* op, const SString& arguments, DomValue* value);
    bool getProperty(const char* name, DomValue& value);
    bool putProperty(const char* name, const SString& literal);
    bool invoke(const char* method, const SString& arguments, DomValue* value = nullptr);
    // As run and invoke for a call that gives an object; out is written after every call made.
    bool runForObject(const char* op, const SString& arguments, SDispatch* out);
    bool invokeForObject(const char* method, const SString& arguments, SDispatch* out);

    // Out-parameters are written after every call made, as the platform leaves them on failure.
    bool getText(const char* name, SString& text);
    bool getNumber(const char* name, int* number);
    bool getFlag(const char* name, int* flag);  // true reads -1
    bool getObject(const char* name, SDispatch* out);
    bool getValue(const char* name, SVariant& out);
    // The text a method of the page's object gives.
    bool invokeText(const char* method, SString& text);
    bool putText(const char* name, const SString& text) { return putProperty(name, DomRegistry::quote(text)); }
    bool putNumber(const char* name, long number);
    // A VARIANT_BOOL argument: its low 16 bits decide.
    bool putFlag(const char* name, int flag) { return putProperty(name, (flag & 0xFFFF) ? "true" : "false"); }
    bool putValue(const char* name, const SVariant& value) { return putProperty(name, DomRegistry::literal(value)); }

    // A member the page cannot do: false, with E_NOTIMPL as the last result when an object is held.
    bool notSupported();
    static void toVariant(const DomValue& value, SVariant& out);

    SDispatch object;
    HRESULT lastResult = S_OK;

private:
    enum class Sort { Get, Put, Method };
    bool forward(const char* member, Sort sort, const SString& arguments, SVariant* value, SDispatch* object);
    // The arguments of the registry's "call": the method's name, then its own arguments.
    static SString callList(const char* method, const SString& arguments);
    // Nothing held: false and take is not called; else take gets the value read, even on failure.
    template <typename Take>
    bool readProperty(const char* name, Take take);

    char kind;
};
