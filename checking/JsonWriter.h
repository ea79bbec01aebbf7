#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

// A small streaming JSON writer: objects, arrays, strings, numbers, null.
// Strings are taken as UTF-8; a byte that is not part of a valid UTF-8
// sequence is written as U+FFFD, so the output is always valid JSON.
class JsonWriter {
public:
    explicit JsonWriter(std::ostream& out) : out_(out) {}

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // The key of the next value inside an object.
    void Key(const std::string& key);
    void String(const std::string& text);
    void Number(long long value);
    void Null();

private:
    void BeforeValue();
    void Newline();

    std::ostream& out_;
    // One entry per open object or array: whether it has a member yet.
    std::vector<bool> hasMember_;
    bool afterKey_ = false;
};

// True when every byte of `text` belongs to a valid UTF-8 sequence.
bool IsValidUtf8(const std::string& text);

// `text` as a JSON string literal, quotes included.
std::string JsonQuoted(const std::string& text);
