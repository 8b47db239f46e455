// Pairs of owned keys and values in insertion order, searched linearly; the base of every map.
#pragma once

#include <type_traits>

#include "KIV_UTIL/SList.h"

// Keys and values live in heap cells, so references handed out stay valid while other pairs
// come and go. A missing key or a bad index gives a default and never shows a box.
template <typename Key, typename Value>
class SMap {
public:
    using KeyArg = std::conditional_t<std::is_scalar_v<Key>, Key, const Key&>;
    using ValueArg = std::conditional_t<std::is_scalar_v<Value>, Value, const Value&>;

    SMap(const SMap&) = delete;
    SMap& operator=(const SMap&) = delete;
    virtual ~SMap()
    {
        removeAll();
        std::free(pairs);
    }

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const = 0;

    int getCount() const { return count; }

    int find(KeyArg key) const
    {
        for (int i = 0; i < count; ++i)
            if (*pairs[i].key == key)
                return i;
        return -1;
    }

    // A bad index gives an empty key shared by the maps of this key type.
    Key& getKeyAt(int index)
    {
        if (index >= 0 && index < count)
            return *pairs[index].key;
        static Key none{};
        none = Key{};
        return none;
    }

    Value& getValueAt(int index) { return index >= 0 && index < count ? *pairs[index].value : defaultValue; }

    int getAt(int index, Key& key, Value& value) const
    {
        if (index < 0 || index >= count)
            return 0;
        key = *pairs[index].key;
        value = *pairs[index].value;
        return 1;
    }

    int lookup(KeyArg key, Value& value) const
    {
        int index = find(key);
        if (index < 0)
            return 0;
        value = *pairs[index].value;
        return 1;
    }

    Value& get(KeyArg key) { return getValueAt(find(key)); }

    Value& get(KeyArg key, int addIfMissing)
    {
        int index = find(key);
        if (index < 0 && addIfMissing) {
            append(key, defaultValue);
            index = count - 1;
        }
        return getValueAt(index);
    }

    // A missing key gets a new pair with an empty value.
    Value& operator[](KeyArg key)
    {
        int index = find(key);
        if (index < 0) {
            append(key, Value{});
            index = count - 1;
        }
        return *pairs[index].value;
    }

    // 1 when a pair was added, 0 when the key's value was replaced in place.
    int setAt(KeyArg key, ValueArg value)
    {
        int index = find(key);
        if (index >= 0) {
            *pairs[index].value = value;
            return 0;
        }
        append(key, value);
        return 1;
    }

    int set(KeyArg key, ValueArg value) { return setAt(key, value); }

    void removeAt(int index)
    {
        if (index < 0 || index >= count)
            return;
        delete pairs[index].key;
        delete pairs[index].value;
        std::memmove(pairs + index, pairs + index + 1, sizeof(Pair) * static_cast<size_t>(count - index - 1));
        --count;
        fitSlotBlock(pairs, capacity, count);
    }

    void removeKey(KeyArg key)
    {
        int index = find(key);
        if (index >= 0)
            removeAt(index);
    }

    void removeAll()
    {
        while (count > 0)
            removeAt(0);
    }

    // key, valueSeparator, shown(value) for each pair, entrySeparator between pairs.
    template <typename Show>
    SString joinPairs(const SString& valueSeparator, const SString& entrySeparator, Show shown) const
    {
        SString result;
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                result.append(entrySeparator);
            result.append(*pairs[i].key);
            result.append(valueSeparator);
            result.append(shown(*pairs[i].value));
        }
        return result;
    }

protected:
    SMap() : defaultValue{}, pairs(nullptr), count(0), capacity(0) {}

    struct Pair {
        Key* key;
        Value* value;
    };

    Value defaultValue;
    Pair* pairs;
    int count;
    int capacity;  // in pairs

private:
    void append(KeyArg key, ValueArg value)
    {
        fitSlotBlock(pairs, capacity, count + 1);
        pairs[count].key = new Key(key);
        pairs[count].value = new Value(value);
        ++count;
    }
};
