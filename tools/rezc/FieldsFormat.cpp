// The "fields" source format: resources written as typed big-endian fields, one field a line,
// each with its comment. assets/README.md is the user's description; in short:
//
//   image app|sounds                      which image the resources below go to (default app)
//   record NAME [size N]                  a named record layout, one "TYPE field" line per
//     TYPE field                          field, closed by "end"; a use of it must give N bytes
//   end
//   resource TYPE ID [name "X"] [size N]  starts a resource; "size" checks its final length
//     TYPE value...                       a field: one item of TYPE per value
//     NAME: value...                      one record of layout NAME, values in field order
//   names GROUP [index]                   the group the labels below go to (Names.h)
//
// A label "@name" anywhere on a resource, record or field line names a number in the group of
// the last "names" line: on a resource line the resource's id; on a record or field line the
// byte offset at which the line's bytes start in its resource, or with "index" the line's first
// item's position (the count of items before it: each value of a field line and each record is
// one item). Labels take no part in the bytes.
//
// Types: byte, word, long (signed or unsigned range, big-endian), each also as an array
// TYPE[N]; pstring (length byte and text), pstring(N) (padded with zeros to N bytes in all);
// text and text(N) (characters without a length); hex (raw bytes as hex digits).
// Values: decimal or 0x hexadecimal integers, 'ABCD' character constants, "quoted" text (UTF-8
// in the file, Mac OS Roman in the image; \" \\ \' and \xHH escapes). "#" starts a comment.
//
// Sections: tokens, types and values, the compiler proper.

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Bytes.h"
#include "Names.h"
#include "SourceFormat.h"
#include "SourceText.h"
#include "Truncate.h"

namespace {

// ---- Tokens -------------------------------------------------------------------------------

struct Token {
    enum class Kind { word, string, chars };
    Kind kind = Kind::word;
    std::string text;            // as written (without quotes), for messages and words
    std::vector<uint8_t> bytes;  // string and chars: the Mac OS Roman bytes
};

struct LineError {
    std::string message;
};

// Splits a line into tokens, and sets `comment` to the comment's text (after the "#", trimmed;
// empty when there is none). Returns an error for an unterminated quote, a bad escape or text
// that Mac OS Roman cannot hold.
std::optional<LineError> tokenize(std::string_view line, std::vector<Token>& tokens,
                                  std::string& comment) {
    comment.clear();
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            comment = std::string(trim(line.substr(i + 1)));
            break;
        } else if (c == '"' || c == '\'') {
            const char quote = c;
            Token token;
            token.kind = quote == '"' ? Token::Kind::string : Token::Kind::chars;
            std::string pending;  // UTF-8 not yet converted
            auto flush = [&]() -> bool {
                const auto encoded = Bytes::encodeMacRoman(pending);
                if (!encoded) return false;
                token.bytes.insert(token.bytes.end(), encoded->begin(), encoded->end());
                pending.clear();
                return true;
            };
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char d = line[i];
                if (d == quote) {
                    closed = true;
                    ++i;
                    break;
                }
                if (d == '\\') {
                    if (i + 1 >= line.size()) return LineError{"a \\ ends the line"};
                    const char e = line[i + 1];
                    if (e == '\\' || e == '"' || e == '\'') {
                        pending.push_back(e);
                        token.text.push_back(e);
                        i += 2;
                    } else if (e == 'x') {
                        if (i + 3 >= line.size()) return LineError{"\\x needs two hex digits"};
                        int value = 0;
                        const auto result =
                            std::from_chars(line.data() + i + 2, line.data() + i + 4, value, 16);
                        if (result.ec != std::errc() || result.ptr != line.data() + i + 4) {
                            return LineError{"\\x needs two hex digits"};
                        }
                        if (!flush())
                            return LineError{"text \"" + token.text +
                                             "\" has a character Mac OS Roman lacks"};
                        token.bytes.push_back(static_cast<uint8_t>(value));
                        token.text.append(line.substr(i, 4));
                        i += 4;
                    } else {
                        return LineError{std::string("unknown escape \\") + e};
                    }
                    continue;
                }
                pending.push_back(d);
                token.text.push_back(d);
                ++i;
            }
            if (!closed) return LineError{std::string("unterminated ") + quote};
            if (!flush())
                return LineError{"text \"" + token.text + "\" has a character Mac OS Roman lacks"};
            tokens.push_back(std::move(token));
        } else {
            Token token;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
                   line[i] != '#' && line[i] != '"' && line[i] != '\'') {
                token.text.push_back(line[i++]);
            }
            tokens.push_back(std::move(token));
        }
    }
    return std::nullopt;
}

// ---- Types and values ---------------------------------------------------------------------

struct FieldType {
    enum class Base { byte, word, longWord, pstring, text, hex };
    Base base = Base::byte;
    int64_t fixed = -1;  // pstring(N), text(N): the field's total size; -1 = as long as the value
    int64_t count = 1;   // TYPE[N]: items in the array
    bool array = false;
};

std::optional<int64_t> parseInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return negative ? -value : value;
}

// "word", "word[17]", "pstring(16)", "text(4)", "hex".
std::optional<FieldType> parseType(std::string_view text) {
    FieldType type;
    std::string_view name = text;
    std::optional<int64_t> bracket, paren;
    const size_t open = text.find_first_of("[(");
    if (open != std::string_view::npos) {
        const char close = text[open] == '[' ? ']' : ')';
        if (text.back() != close) return std::nullopt;
        const auto number = parseInteger(text.substr(open + 1, text.size() - open - 2));
        if (!number || *number < 1) return std::nullopt;
        (text[open] == '[' ? bracket : paren) = number;
        name = text.substr(0, open);
    }
    static const std::map<std::string_view, FieldType::Base> bases = {
        {"byte", FieldType::Base::byte},     {"word", FieldType::Base::word},
        {"long", FieldType::Base::longWord}, {"pstring", FieldType::Base::pstring},
        {"text", FieldType::Base::text},     {"hex", FieldType::Base::hex},
    };
    const auto found = bases.find(name);
    if (found == bases.end()) return std::nullopt;
    type.base = found->second;
    const bool numeric = type.base == FieldType::Base::byte || type.base == FieldType::Base::word ||
                         type.base == FieldType::Base::longWord;
    if (bracket) {
        if (!numeric) return std::nullopt;
        type.array = true;
        type.count = *bracket;
    }
    if (paren) {
        if (type.base != FieldType::Base::pstring && type.base != FieldType::Base::text)
            return std::nullopt;
        type.fixed = *paren;
    }
    return type;
}

int64_t widthOf(FieldType::Base base) {
    switch (base) {
        case FieldType::Base::byte: return 1;
        case FieldType::Base::word: return 2;
        case FieldType::Base::longWord: return 4;
        default: return 0;
    }
}

// Appends one item of `type` made from `value`.
std::optional<LineError> emit(const FieldType& type, const Token& value,
                              std::vector<uint8_t>& out) {
    const int64_t width = widthOf(type.base);
    if (width > 0) {
        int64_t number = 0;
        if (value.kind == Token::Kind::chars) {
            if (static_cast<int64_t>(value.bytes.size()) != width) {
                return LineError{"'" + value.text + "' is not " + std::to_string(width) +
                                 " characters"};
            }
            for (uint8_t b : value.bytes) number = (number << 8) | b;
        } else if (value.kind == Token::Kind::word) {
            const auto parsed = parseInteger(value.text);
            if (!parsed) return LineError{"'" + value.text + "' is not a number"};
            number = *parsed;
        } else {
            return LineError{"a number was expected, not \"" + value.text + "\""};
        }
        const int64_t bits = 8 * width;
        const int64_t lowest = -(int64_t{1} << (bits - 1));
        const int64_t highest = (int64_t{1} << bits) - 1;
        if (number < lowest || number > highest) {
            return LineError{"value " + value.text + " does not fit in " + std::to_string(width) +
                             " byte(s)"};
        }
        for (int64_t k = width - 1; k >= 0; --k)
            out.push_back(static_cast<uint8_t>(u8(number >> (8 * k))));
        return std::nullopt;
    }
    if (type.base == FieldType::Base::hex) {
        const std::string& digits = value.text;
        if (value.kind != Token::Kind::word || digits.size() % 2 != 0) {
            return LineError{"hex needs an even number of hex digits, not '" + digits + "'"};
        }
        for (size_t k = 0; k < digits.size(); k += 2) {
            int byte = 0;
            const auto result = std::from_chars(digits.data() + k, digits.data() + k + 2, byte, 16);
            if (result.ec != std::errc() || result.ptr != digits.data() + k + 2) {
                return LineError{"'" + digits + "' is not hex"};
            }
            out.push_back(static_cast<uint8_t>(byte));
        }
        return std::nullopt;
    }
    if (value.kind != Token::Kind::string)
        return LineError{"a \"quoted\" text was expected, not " + value.text};
    const int64_t length = static_cast<int64_t>(value.bytes.size());
    if (type.base == FieldType::Base::pstring) {
        const int64_t limit = type.fixed > 0 ? type.fixed - 1 : 255;
        if (length > limit) {
            return LineError{"\"" + value.text + "\" is longer than " + std::to_string(limit) +
                             " bytes"};
        }
        out.push_back(static_cast<uint8_t>(length));
        out.insert(out.end(), value.bytes.begin(), value.bytes.end());
        for (int64_t k = length + 1; k < type.fixed; ++k) out.push_back(0);
    } else {
        if (type.fixed > 0 && length > type.fixed) {
            return LineError{"\"" + value.text + "\" is longer than " + std::to_string(type.fixed) +
                             " bytes"};
        }
        out.insert(out.end(), value.bytes.begin(), value.bytes.end());
        for (int64_t k = length; k < type.fixed; ++k) out.push_back(0);
    }
    return std::nullopt;
}

// ---- The compiler proper ------------------------------------------------------------------

struct RecordField {
    FieldType type;
    std::string name;
};

struct RecordLayout {
    std::vector<RecordField> fields;
    int64_t size = -1;  // the declared size, checked at every use; -1 = not declared
    int64_t line = 0;
};

struct OpenResource {
    Resource resource;
    Image image = Image::app;
    int64_t size = -1;
    int64_t line = 0;
    int64_t items = 0;  // written so far: one per value of a field line, one per record
};

// The "names" line in force: the group labels go to, and whether a label on a record or field
// line names its item's position rather than its byte offset.
struct NamesInForce {
    std::string group;
    bool index = false;
};

class FieldsCompiler {
public:
    FieldsCompiler(const SourceFile& source, ImageSet& images, Diagnostics& diagnostics)
        : source_(source), images_(images), diagnostics_(diagnostics) {}

    void run() {
        const std::string_view text = source_.text;
        size_t start = 0;
        while (start < text.size()) {
            const size_t end = std::min(text.find('\n', start), text.size());
            ++line_;
            handleLine(text.substr(start, end - start));
            start = end + 1;
        }
        if (recordName_) error("record '" + *recordName_ + "' has no end");
        finishResource();
    }

private:
    void error(const std::string& message) { diagnostics_.error(source_.name, line_, message); }

    void handleLine(std::string_view line) {
        std::vector<Token> tokens;
        std::string comment;
        if (const auto problem = tokenize(line, tokens, comment)) return error(problem->message);
        // Labels are read apart from the rest of the line, which compiles as if they were not
        // there.
        std::vector<std::string> labels;
        for (auto it = tokens.begin(); it != tokens.end();) {
            if (it->kind != Token::Kind::word || !isLabel(it->text)) {
                ++it;
                continue;
            }
            if (const auto problem = labelProblem(it->text))
                error(*problem);
            else
                labels.push_back(it->text.substr(1));
            it = tokens.erase(it);
        }
        if (tokens.empty()) {
            if (!labels.empty())
                error("a label stands on the line of the resource, record or field it names");
            return;
        }
        const Token& first = tokens.front();
        if (first.kind != Token::Kind::word)
            return error("a line starts with a keyword, a type or a record name");
        const std::string& keyword = first.text;
        const bool takesLabels = !recordName_ && keyword != "end" && keyword != "image" &&
                                 keyword != "record" && keyword != "names";
        if (!labels.empty() && !takesLabels) {
            error("a label names a resource, a record or a field; this line defines none of them");
            labels.clear();
        }

        if (recordName_) {
            if (keyword == "end" && tokens.size() == 1) return endRecord();
            return recordField(tokens);
        }
        if (keyword == "end") return error("end without record");
        if (keyword == "image") return imageDirective(tokens);
        if (keyword == "record") return startRecord(tokens);
        if (keyword == "names") return namesDirective(tokens, comment);
        if (keyword == "resource") {
            startResource(tokens);
            if (resource_ && resource_->line == line_)
                name(labels, resource_->resource.id, comment);
            return;
        }
        if (!resource_) return error("field outside a resource: start one with 'resource TYPE ID'");
        const bool index = names_ && names_->index;
        name(labels,
             index ? resource_->items : static_cast<int64_t>(resource_->resource.data.size()),
             comment);
        if (keyword.size() > 1 && keyword.back() == ':') return recordUse(tokens);
        fieldLine(tokens);
    }

    void namesDirective(const std::vector<Token>& tokens, const std::string& comment) {
        const bool index =
            tokens.size() == 3 && tokens[2].kind == Token::Kind::word && tokens[2].text == "index";
        if ((tokens.size() != 2 && !index) || tokens[1].kind != Token::Kind::word) {
            return error("usage: names GROUP [index]");
        }
        const std::string& group = tokens[1].text;
        if (!isGroupName(group)) {
            return error("group '" + group +
                         "' is not an UpperCamelCase name (a capital, then letters and digits)");
        }
        names_ = NamesInForce{group, index};
        // The names line's comment says what the group's numbers are; the header repeats it.
        if (!comment.empty()) images_.names().describe(group, comment);
    }

    // Gives `value` the names of this line's labels, in the group in force.
    void name(const std::vector<std::string>& labels, int64_t value, const std::string& comment) {
        if (labels.empty()) return;
        if (!names_)
            return error("label '@" + labels.front() +
                         "' has no group: put a 'names GROUP' line above it");
        for (const std::string& label : labels) {
            images_.names().add(names_->group, label, value, comment, source_.name, line_,
                                diagnostics_);
        }
    }

    void imageDirective(const std::vector<Token>& tokens) {
        finishResource();
        if (tokens.size() != 2) return error("usage: image app|sounds");
        if (tokens[1].text == "app")
            image_ = Image::app;
        else if (tokens[1].text == "sounds")
            image_ = Image::sounds;
        else
            error("unknown image '" + tokens[1].text + "' (app or sounds)");
    }

    void startRecord(const std::vector<Token>& tokens) {
        finishResource();
        RecordLayout layout;
        layout.line = line_;
        if (tokens.size() != 2 && !(tokens.size() == 4 && tokens[2].text == "size")) {
            return error("usage: record NAME [size N]");
        }
        if (tokens.size() == 4) {
            const auto size = parseInteger(tokens[3].text);
            if (!size || *size < 1) return error("record size must be a positive number");
            layout.size = *size;
        }
        if (records_.count(tokens[1].text))
            return error("record '" + tokens[1].text + "' is defined twice");
        recordName_ = tokens[1].text;
        records_[*recordName_] = layout;
    }

    void recordField(const std::vector<Token>& tokens) {
        RecordLayout& layout = records_[*recordName_];
        if (tokens.size() != 2) return error("a record field is 'TYPE name'");
        const auto type = parseType(tokens[0].text);
        if (!type) return error("unknown field type '" + tokens[0].text + "'");
        if (type->base == FieldType::Base::hex)
            return error("hex fields cannot be part of a record");
        layout.fields.push_back({*type, tokens[1].text});
    }

    void endRecord() {
        const RecordLayout& layout = records_[*recordName_];
        if (layout.fields.empty()) error("record '" + *recordName_ + "' has no fields");
        recordName_.reset();
    }

    void startResource(const std::vector<Token>& tokens) {
        finishResource();
        if (tokens.size() < 3) return error("usage: resource TYPE ID [name \"X\"] [size N]");
        OpenResource open;
        open.image = image_;
        open.line = line_;

        const Token& type = tokens[1];
        if (type.kind == Token::Kind::string)
            return error("write the type bare or in 'single quotes'");
        const std::vector<uint8_t> code =
            type.kind == Token::Kind::chars
                ? type.bytes
                : Bytes::encodeMacRoman(type.text).value_or(std::vector<uint8_t>{});
        if (code.size() != 4) return error("type '" + type.text + "' is not four characters");
        open.resource.type = Bytes(code).macRoman(0, 4);

        const auto id =
            tokens[2].kind == Token::Kind::word ? parseInteger(tokens[2].text) : std::nullopt;
        if (!id || *id < -32768 || *id > 32767)
            return error("id '" + tokens[2].text + "' is not a 16-bit number");
        open.resource.id = *id;

        for (size_t k = 3; k < tokens.size(); k += 2) {
            if (k + 1 >= tokens.size()) return error("'" + tokens[k].text + "' needs a value");
            const Token& value = tokens[k + 1];
            if (tokens[k].text == "name" && value.kind == Token::Kind::string) {
                if (value.bytes.size() > 255) return error("name longer than 255 bytes");
                open.resource.name =
                    Bytes(value.bytes).macRoman(0, static_cast<int64_t>(value.bytes.size()));
            } else if (tokens[k].text == "size" && value.kind == Token::Kind::word &&
                       parseInteger(value.text)) {
                open.size = *parseInteger(value.text);
            } else {
                return error("unknown or malformed '" + tokens[k].text +
                             "' (name \"X\" or size N)");
            }
        }
        resource_ = std::move(open);
    }

    void fieldLine(const std::vector<Token>& tokens) {
        const auto type = parseType(tokens[0].text);
        if (!type) return error("unknown field type '" + tokens[0].text + "'");
        const int64_t values = static_cast<int64_t>(tokens.size()) - 1;
        if (values == 0) return error(tokens[0].text + " needs a value");
        if (type->array && values != type->count) {
            return error(tokens[0].text + " takes " + std::to_string(type->count) +
                         " values, got " + std::to_string(values));
        }
        for (size_t k = 1; k < tokens.size(); ++k) {
            if (const auto problem = emit(*type, tokens[k], resource_->resource.data))
                return error(problem->message);
            ++resource_->items;
        }
    }

    void recordUse(const std::vector<Token>& tokens) {
        const std::string name = tokens[0].text.substr(0, tokens[0].text.size() - 1);
        const auto found = records_.find(name);
        if (found == records_.end()) return error("unknown record '" + name + "'");
        const RecordLayout& layout = found->second;
        int64_t wanted = 0;
        for (const RecordField& field : layout.fields) wanted += field.type.count;
        const int64_t given = static_cast<int64_t>(tokens.size()) - 1;
        if (given != wanted) {
            return error("record '" + name + "' takes " + std::to_string(wanted) + " values, got " +
                         std::to_string(given));
        }
        std::vector<uint8_t> bytes;
        size_t next = 1;
        for (const RecordField& field : layout.fields) {
            for (int64_t k = 0; k < field.type.count; ++k) {
                if (const auto problem = emit(field.type, tokens[next++], bytes)) {
                    return error("field '" + field.name + "': " + problem->message);
                }
            }
        }
        if (layout.size >= 0 && static_cast<int64_t>(bytes.size()) != layout.size) {
            return error("record '" + name + "' gave " + std::to_string(bytes.size()) +
                         " bytes, not " + std::to_string(layout.size));
        }
        auto& data = resource_->resource.data;
        data.insert(data.end(), bytes.begin(), bytes.end());
        ++resource_->items;
    }

    void finishResource() {
        if (!resource_) return;
        OpenResource open = std::move(*resource_);
        resource_.reset();
        const int64_t size = static_cast<int64_t>(open.resource.data.size());
        if (open.size >= 0 && size != open.size) {
            diagnostics_.error(
                source_.name, open.line,
                "resource '" + open.resource.type + "' " + std::to_string(open.resource.id) +
                    " has " + std::to_string(size) + " bytes, not " + std::to_string(open.size));
            return;
        }
        images_.add(open.image, std::move(open.resource), source_.name, open.line, diagnostics_);
    }

    const SourceFile& source_;
    ImageSet& images_;
    Diagnostics& diagnostics_;
    int64_t line_ = 0;
    Image image_ = Image::app;
    std::map<std::string, RecordLayout> records_;
    std::optional<std::string> recordName_;  // the record being defined
    std::optional<OpenResource> resource_;   // the resource being filled
    std::optional<NamesInForce> names_;      // the last "names" line, until the file ends
};

}  // namespace

void compileFields(const SourceFile& source, ImageSet& images, Diagnostics& diagnostics) {
    FieldsCompiler(source, images, diagnostics).run();
}
