#pragma once
// Reading a result file into a ResultTable, behind one small interface: the text files as the
// jobs write them, the full-precision CSV beside them. A further source of records only needs
// another reader.

#include "result_table.h"

#include <cstdint>
#include <functional>
#include <string>

namespace corvida::ui {

// What a reader reports while it works and asks whether it should go on.
struct ReadControl {
    // Bytes read so far and the file's size; called every few hundred kilobytes.
    std::function<void(uint64_t done, uint64_t total)> progress;
    // True when the caller no longer wants the result; the reader then stops.
    std::function<bool()> cancelled;
};

class ResultReader {
  public:
    virtual ~ResultReader() = default;
    // Reads the header and every complete row of `path` into `table`. A row whose field count
    // differs from the header's (a line cut short by an aborted job) is skipped. False, with
    // `error` set, when the file cannot be read or the read was cancelled.
    virtual bool read(const std::string& path, ResultTable& table, const ReadControl& control,
                      std::string& error) const = 0;
};

// Fields separated by the padding spaces of the fixed-width columns.
const ResultReader& textResultReader();
// A header row and comma-separated rows; numbers in their shortest exact form.
const ResultReader& csvResultReader();

struct ResultSource {
    std::string path;
    const ResultReader* reader = nullptr;
};

// Where to read the table of `path` from: a ".csv" path as CSV; for a text file "X.txt", the
// full-precision "X.csv" beside it when that exists and is not older; else the text itself.
ResultSource resultSource(const std::string& path);

// Reads the table of `path` from its preferred source.
bool readResultTable(const std::string& path, ResultTable& table, const ReadControl& control,
                     std::string& error);

} // namespace corvida::ui
