// What every DOM wrapper shares: one handle on a page object of its kind, the last result, and the
// forwarding rule (nothing held: false and nothing called; else the call's result, true on S_OK).
#pragma once

#include "KIV_UTIL/SString.h"
#include "KIV_UTIL/SVariant.h"
#include "html/DomRegistry.h"
#include "html/SDispatch.h"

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

protected:
    explicit SDomWrapper(char kind) : kind(kind) {}

    bool run(const char* op, const SString& arguments, DomValue* value);
    bool getProperty(const char* name, DomValue& value);
    bool putProperty(const char* name, const SString& literal);
    bool invoke(const char* method, const SString& arguments, DomValue* value = nullptr);

    // Out-parameters are written after every call made, as the platform leaves them on failure.
    bool getText(const char* name, SString& text);
    bool getNumber(const char* name, int* number);
    bool getFlag(const char* name, int* flag);  // true reads -1
    bool getObject(const char* name, SDispatch* out);
    bool getValue(const char* name, SVariant& out);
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
    char kind;
};
