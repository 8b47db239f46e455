// The forwarding rule of the DOM wrappers over the page's registry.
#include "html/SDomWrapper.h"

void SDomWrapper::attach(const SDispatch& other)
{
    object.reset();
    if (other.supports(kind))
        object = other;
}

bool SDomWrapper::isValid() const
{
    return object.supports(kind) && object.current();
}

bool SDomWrapper::run(const char* op, const SString& arguments, DomValue* value)
{
    auto registry = isValid() ? object.current() : nullptr;
    if (!registry)
        return false;
    DomValue ignored;
    lastResult = registry->call(object, op, arguments, value ? *value : ignored);
    return lastResult == S_OK;
}

bool SDomWrapper::getProperty(const char* name, DomValue& value)
{
    return run("get", DomRegistry::quote(name), &value);
}

bool SDomWrapper::putProperty(const char* name, const SString& literal)
{
    return run("set", DomRegistry::quote(name) + "," + literal, nullptr);
}

bool SDomWrapper::invoke(const char* method, const SString& arguments, DomValue* value)
{
    SString list = DomRegistry::quote(method);
    if (!arguments.isEmpty())
        list += "," + arguments;
    return run("call", list, value);
}

bool SDomWrapper::getText(const char* name, SString& text)
{
    if (!isValid())
        return false;
    DomValue value;
    bool ok = getProperty(name, value);
    text = value.type == 'n' ? SString() : value.text;
    return ok;
}

bool SDomWrapper::getNumber(const char* name, int* number)
{
    if (!isValid())
        return false;
    DomValue value;
    bool ok = getProperty(name, value);
    *number = value.toInt();
    return ok;
}

bool SDomWrapper::getFlag(const char* name, int* flag)
{
    if (!isValid())
        return false;
    DomValue value;
    bool ok = getProperty(name, value);
    *flag = (value.type == 'b' && value.text == "1") ? -1 : 0;
    return ok;
}

bool SDomWrapper::getObject(const char* name, SDispatch* out)
{
    if (!isValid())
        return false;
    DomValue value;
    bool ok = getProperty(name, value);
    *out = value.object;
    return ok;
}

bool SDomWrapper::getValue(const char* name, SVariant& out)
{
    if (!isValid())
        return false;
    DomValue value;
    bool ok = getProperty(name, value);
    toVariant(value, out);
    return ok;
}

bool SDomWrapper::notSupported()
{
    if (!isValid())
        return false;
    lastResult = E_NOTIMPL;
    return false;
}

bool SDomWrapper::putNumber(const char* name, long number)
{
    SString literal;
    literal.format("%ld", number);
    return putProperty(name, literal);
}

void SDomWrapper::toVariant(const DomValue& value, SVariant& out)
{
    switch (value.type) {
    case 's':
        out = value.text;
        break;
    case 'b':
        out = value.text == "1";
        break;
    case 'd':
        if (value.text.find('.') >= 0 || value.text.find('e') >= 0)
            out = value.text.toDouble();
        else
            out = value.text.toInt();
        break;
    default:
        out.clear();
    }
}
