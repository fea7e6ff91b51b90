// A small JSON value with a strict parser and a writer, for qxstore's export and import.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qxjson {

class Value {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    Value() = default;
    static Value Number(double d);
    static Value String(std::string s);
    static Value Array();
    static Value Object();

    Kind GetKind() const { return m_kind; }
    double AsNumber() const { return m_dNumber; }
    const std::string& AsString() const { return m_str; }
    const std::vector<Value>& Items() const { return m_items; }
    // Member of an object, or null when missing.
    const Value* Find(const std::string& strKey) const;

    void Append(Value v) { m_items.push_back(std::move(v)); }
    void Set(const std::string& strKey, Value v);

    // Writes the value, with two-space indentation.
    std::string Write() const;

private:
    void WriteTo(std::string& out, int nIndent) const;

    Kind m_kind = Kind::Null;
    bool m_bBool = false;
    double m_dNumber = 0;
    std::string m_str;
    std::vector<Value> m_items;                           // array items
    std::vector<std::pair<std::string, Value>> m_members; // object members, in order
    friend class Parser;
};

// Parses strText. True and the value, or false and a message with the byte offset.
bool Parse(const std::string& strText, Value& out, std::string& strError);

} // namespace qxjson
