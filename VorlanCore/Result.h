#pragma once
// Result<T>: what a parser of outside bytes returns. Either a value or an error message that
// says what was wrong with the input ("truncated map", "type list past end of data"). Parsers
// never throw and never read out of bounds; callers test ok() before value().

#include <cassert>
#include <string>
#include <utility>
#include <variant>

struct ParseError {
    std::string message;
};

template <class T>
class Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(ParseError error) : state_(std::move(error)) {}

    static Result failure(std::string message) { return Result(ParseError{std::move(message)}); }

    bool ok() const { return std::holds_alternative<T>(state_); }
    explicit operator bool() const { return ok(); }

    const T& value() const& {
        assert(ok() && "Result::value() called on an error; test ok() first");
        return std::get<T>(state_);
    }
    T& value() & {
        assert(ok() && "Result::value() called on an error; test ok() first");
        return std::get<T>(state_);
    }
    T&& value() && {
        assert(ok() && "Result::value() called on an error; test ok() first");
        return std::get<T>(std::move(state_));
    }
    const std::string& error() const {
        assert(!ok() && "Result::error() called on a success; test ok() first");
        return std::get<ParseError>(state_).message;
    }

private:
    std::variant<T, ParseError> state_;
};
