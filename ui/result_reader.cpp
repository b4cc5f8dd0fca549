/*
 * Streams a text or CSV result file into typed columns without holding its whole text in memory. A
 * path is first resolved to a file and a reader. Both readers share one loop that cuts blocks into
 * lines, and differ in how a line is split and in the precision flag they set. The first line with
 * any fields makes the columns, and later ones add rows. Split fields are views into the block or
 * the carry-over buffer, so the builder copies what it keeps before either changes.
 */
#include "result_reader.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace corvida::ui {

namespace {

// Accepts an optional sign and 1 to 15 digits. A longer run of digits is refused, which makes
// add() turn the column real.
bool looksInteger(std::string_view s) {
    size_t i = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (i == s.size() || s.size() - i > 15) return false; // exact in a double
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

bool parseNumber(std::string_view s, double& value) {
    // from_chars takes no leading plus and ignores the locale. The whole field must be used up, so
    // "2.8V" is no number.
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && end == s.data() + s.size();
}

// Builds the typed columns field by field. A column starts as integers, becomes real at the
// first field with a fraction or an exponent, and text at the first that is no number at all.
class TableBuilder {
  public:
    explicit TableBuilder(ResultTable& table) : table_(table) {}

    void header(const std::vector<std::string_view>& fields) {
        for (std::string_view f : fields)
            table_.columns.push_back({std::string(f), ColumnKind::Integer, {}, {}});
        interned_.resize(fields.size());
    }
    bool hasHeader() const { return !table_.columns.empty(); }

    void row(const std::vector<std::string_view>& fields) {
        // Checked before any field is added, so a short line cannot leave the columns with
        // different lengths.
        if (fields.size() != table_.columns.size()) return;
        for (size_t c = 0; c < fields.size(); ++c)
            add(c, fields[c]);
        ++table_.rows;
    }

  private:
    void add(size_t c, std::string_view field) {
        // The kind only moves from integer to real to text, as with the fields "2", "2.5", "Bi".
        // Becoming real leaves the stored values alone, while becoming text rewrites them through
        // toText().
        ResultColumn& column = table_.columns[c];
        double value = 0;
        if (column.kind == ColumnKind::Integer && looksInteger(field) &&
            parseNumber(field, value)) {
            column.values.push_back(value);
            return;
        }
        if (column.kind != ColumnKind::Text && parseNumber(field, value)) {
            column.kind = ColumnKind::Real;
            column.values.push_back(value);
            return;
        }
        if (column.kind != ColumnKind::Text) toText(c);
        column.values.push_back(intern(c, field));
    }

    // A text column stores the index of each field's text in values, and equal texts share one
    // entry: "Bi", "Uni", "Bi" gives 0, 1, 0.
    double intern(size_t c, std::string_view field) {
        auto [it, added] = interned_[c].try_emplace(std::string(field), 0);
        if (added) {
            it->second = table_.columns[c].texts.size();
            table_.columns[c].texts.emplace_back(field);
        }
        return static_cast<double>(it->second);
    }

    // The numbers read so far become texts as they were shown.
    void toText(size_t c) {
        ResultColumn& column = table_.columns[c];
        std::vector<double> numbers = std::move(column.values);
        column.values.clear();
        // A one-column table with the old kind and precision lets cellText() format the numbers,
        // so it is filled before the kind changes to text. The original spelling is not kept: "+8"
        // in an integer column comes back as "8".
        ResultTable single;
        single.fullPrecision = table_.fullPrecision;
        single.rows = numbers.size();
        single.columns.push_back({column.title, column.kind, std::move(numbers), {}});
        column.kind = ColumnKind::Text;
        for (size_t r = 0; r < single.rows; ++r)
            column.values.push_back(intern(c, single.cellText(r, 0)));
    }

    ResultTable& table_;
    std::vector<std::unordered_map<std::string, size_t>> interned_;
};

// Splits a line on any run of the separator characters.
void splitOnBlanks(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
}

void splitOnCommas(std::string_view line, std::vector<std::string_view>& fields) {
    // Empty fields count here, unlike with blanks: "a,,b" gives three fields and "a," gives two.
    // Quotes have no special meaning.
    fields.clear();
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) return;
    size_t start = 0;
    for (;;) {
        const size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Streams the file in large blocks and hands every line to the builder.
bool readLines(const std::string& path, ResultTable& table, bool csv, const ReadControl& control,
               std::string& error) {
    // The caller's old contents are dropped. A later failure or cancellation leaves the rows read
    // so far, so the table is complete only when the result is true. The precision flag is set
    // before any row arrives because toText() relies on it.
    table = ResultTable();
    table.fullPrecision = csv;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    std::error_code sizeError;
    const uint64_t total = std::filesystem::file_size(path, sizeError);
    TableBuilder builder(table);
    std::vector<std::string_view> fields;
    auto takeLine = [&](std::string_view line) {
        csv ? splitOnCommas(line, fields) : splitOnBlanks(line, fields);
        if (fields.empty()) return;
        builder.hasHeader() ? builder.row(fields) : builder.header(fields);
    };

    constexpr size_t kBlock = 1 << 20;
    std::string pending; // a line that runs over the end of a block
    std::vector<char> block(kBlock);
    uint64_t done = 0;
    for (;;) {
        // Asked before each block, so a cancelled read stops within one block. Both callbacks may
        // be left empty.
        if (control.cancelled && control.cancelled()) {
            error = "cancelled";
            return false;
        }
        const size_t got = std::fread(block.data(), 1, kBlock, file.get());
        if (got == 0) break;
        done += got;
        std::string_view text(block.data(), got);
        size_t end;
        while ((end = text.find('\n')) != std::string_view::npos) {
            if (pending.empty()) {
                takeLine(text.substr(0, end));
            } else {
                // If one block ends in "12 3" and the next starts with "4 5" and a newline, the
                // line taken is "12 34 5". Clearing pending invalidates the views in fields, which
                // the next split discards unread.
                pending.append(text.substr(0, end));
                takeLine(pending);
                pending.clear();
            }
            text.remove_prefix(end + 1);
        }
        pending.append(text);
        if (control.progress) control.progress(done, total);
    }
    // fread returns 0 both at the end of the file and on an error, and ferror tells them apart.
    if (std::ferror(file.get())) {
        error = "read error";
        return false;
    }
    // The last line counts only when complete: a job still writing (or aborted) leaves a part.
    if (!builder.hasHeader() && !pending.empty()) takeLine(pending);
    return true;
}

class TextReader final : public ResultReader {
  public:
    bool read(const std::string& path, ResultTable& table, const ReadControl& control,
              std::string& error) const override {
        return readLines(path, table, false, control, error);
    }
};

class CsvReader final : public ResultReader {
  public:
    bool read(const std::string& path, ResultTable& table, const ReadControl& control,
              std::string& error) const override {
        return readLines(path, table, true, control, error);
    }
};

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

} // namespace

// The readers hold no state, so one static instance serves all callers and the pointer in a
// ResultSource needs no owner.
const ResultReader& textResultReader() {
    static const TextReader reader;
    return reader;
}

const ResultReader& csvResultReader() {
    static const CsvReader reader;
    return reader;
}

ResultSource resultSource(const std::string& path) {
    if (endsWith(path, ".csv")) return {path, &csvResultReader()};
    if (endsWith(path, ".txt")) {
        // "a.rep.txt" looks for "a.rep.csv".
        const std::string csv = path.substr(0, path.size() - 4) + ".csv";
        std::error_code e1, e2;
        const auto csvTime = std::filesystem::last_write_time(csv, e1);
        const auto textTime = std::filesystem::last_write_time(path, e2);
        // A missing CSV sets e1 and leads to the text file. A missing text file sets e2, and the
        // CSV is then used whatever its age. Equal times choose the CSV.
        if (!e1 && (e2 || csvTime >= textTime)) return {csv, &csvResultReader()};
    }
    return {path, &textResultReader()};
}

bool readResultTable(const std::string& path, ResultTable& table, const ReadControl& control,
                     std::string& error) {
    const ResultSource source = resultSource(path);
    return source.reader->read(source.path, table, control, error);
}

} // namespace corvida::ui
