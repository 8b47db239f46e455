// The forwarding rule of the DOM wrappers over the page's registry.
#include "html/SDomWrapper.h"

#include <cstring>

namespace {

// Turns property reads, property writes and method calls into an operation name plus a
// comma-separated argument list, which run hands to the registry, keeping the result in
// lastResult. The typed helpers use the operations get, set and call; forward looks a name up in
// members() and picks prop, assign, invoke or the member's own operation. The answer comes back as
// a DomValue, from which a text, number, flag, variant or object is taken. Helpers with an
// out-parameter test isValid first, so an empty wrapper leaves the caller's variable alone.
SString textOf(const DomValue& value)
{
    return value.type == 'n' ? SString() : value.text;
}

}  // namespace

void SDomWrapper::attach(const SDispatch& other)
{
    // The old handle goes first, so an object of another kind leaves the wrapper empty instead of
    // still holding the previous one. lastResult is not changed.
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
    // Without a registry lastResult keeps the value of an earlier call, so after false it may
    // still read S_OK.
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

SString SDomWrapper::callList(const char* method, const SString& arguments)
{
    SString list = DomRegistry::quote(method);
    // A method without arguments must not leave a trailing comma in the list.
    if (!arguments.isEmpty())
        list += "," + arguments;
    return list;
}

bool SDomWrapper::invoke(const char* method, const SString& arguments, DomValue* value)
{
    return run("call", callList(method, arguments), value);
}

bool SDomWrapper::runForObject(const char* op, const SString& arguments, SDispatch* out)
{
    if (!isValid())
        return false;
    // The answer goes through a local value because out may be this wrapper's own handle (see
    // getAddress), which the call still needs as its target.
    DomValue answer;
    bool ok = run(op, arguments, &answer);
    *out = answer.object;
    return ok;
}

bool SDomWrapper::invokeForObject(const char* method, const SString& arguments, SDispatch* out)
{
    return runForObject("call", callList(method, arguments), out);
}

template <typename Take>
bool SDomWrapper::readProperty(const char* name, Take take)
{
    if (!isValid())
        return false;
    DomValue value;
    bool ok = getProperty(name, value);
    take(value);
    return ok;
}

bool SDomWrapper::getText(const char* name, SString& text)
{
    return readProperty(name, [&text](const DomValue& value) { text = textOf(value); });
}

bool SDomWrapper::getNumber(const char* name, int* number)
{
    return readProperty(name, [number](const DomValue& value) { *number = value.toInt(); });
}

bool SDomWrapper::getFlag(const char* name, int* flag)
{
    // Only type 'b' with the text "1" counts as true; a number 1 or a string "1" reads 0.
    return readProperty(name,
                        [flag](const DomValue& value) { *flag = (value.type == 'b' && value.text == "1") ? -1 : 0; });
}

bool SDomWrapper::invokeText(const char* method, SString& text)
{
    if (!isValid())
        return false;
    DomValue value;
    bool ok = invoke(method, "", &value);
    text = textOf(value);
    return ok;
}

bool SDomWrapper::getObject(const char* name, SDispatch* out)
{
    return runForObject("get", DomRegistry::quote(name), out);
}

bool SDomWrapper::getValue(const char* name, SVariant& out)
{
    return readProperty(name, [&out](const DomValue& value) { toVariant(value, out); });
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
        // "12" becomes an int, while "1.5" and "1e21" become doubles.
        if (value.text.find('.') >= 0 || value.text.find('e') >= 0)
            out = value.text.toDouble();
        else
            out = value.text.toInt();
        break;
    default:
        // Other types, such as 'n', leave the variant empty; a page object travels in
        // DomValue::object instead.
        out.clear();
    }
}

bool SDomWrapper::forward(const char* name, Sort sort, const SString& arguments, SVariant* value, SDispatch* object)
{
    if (!isValid())
        return false;
    const DomMember* member = nullptr;
    for (const DomMember& each : members())
        if (std::strcmp(each.name, name) == 0)
            member = &each;
    // The prefix decides the sort, so getMember with "put_title" or "click" ends in
    // DISP_E_UNKNOWNNAME even where these are members.
    Sort sortOf = !DomMember::isProperty(name) ? Sort::Method : name[0] == 'g' ? Sort::Get : Sort::Put;
    if (!member || sortOf != sort) {
        lastResult = DISP_E_UNKNOWNNAME;
        return false;
    }
    // This test must come before page[0] is read below, since old-engine members have a null page.
    if (!member->page)
        return notSupported();
    SString list;
    const char* op = sort == Sort::Get ? "prop" : sort == Sort::Put ? "assign" : "invoke";
    // "get_title" gives the operation prop with the quoted name title as the list. "@item" gives
    // the operation item, and the list then holds the caller's arguments alone.
    if (member->page[0] == '@')
        op = member->page + 1;
    else
        list = DomRegistry::quote(member->page);
    if (!arguments.isEmpty())
        list += (list.isEmpty() ? "" : ",") + arguments;
    DomValue answer;
    bool ok = run(op, list, &answer);
    if (value)
        toVariant(answer, *value);
    if (object)
        *object = answer.object;
    return ok;
}

bool SDomWrapper::getMember(const char* member, SVariant& value, SDispatch* object)
{
    return forward(member, Sort::Get, SString(), &value, object);
}

bool SDomWrapper::putMember(const char* member, const DomArgument& value)
{
    return forward(member, Sort::Put, value.literal(), nullptr, nullptr);
}

bool SDomWrapper::callMember(const char* member, std::initializer_list<DomArgument> arguments, SVariant* value,
                             SDispatch* object)
{
    SString list;
    for (const DomArgument& argument : arguments)
        list += (list.isEmpty() ? "" : ",") + argument.literal();
    return forward(member, Sort::Method, list, value, object);
}
