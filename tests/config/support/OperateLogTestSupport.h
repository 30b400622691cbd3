// QDConfig tests
// OperateLogTestSupport: reading an operation log file back into its header and records.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// One record of the file: the first line's fields and the detail text (without the two LF).
struct SLogRecord
{
    std::vector<std::string> fields;
    std::string strDetail;
};

inline std::vector<std::string> SplitFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (;;)
    {
        const auto comma = line.find(',', start);
        fields.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return fields;
        start = comma + 1;
    }
}

inline uint32_t HeaderWritePos(const std::string& file) { return std::stoul(file.substr(0, 8), nullptr, 16); }
inline uint32_t HeaderLastID(const std::string& file) { return std::stoul(file.substr(8, 8), nullptr, 16); }

// The records from offset begin up to end, in file order. A record that does not parse ends the
// list with ok false.
inline std::vector<SLogRecord> ParseRecords(const std::string& file, size_t begin, size_t end, bool* pOk)
{
    std::vector<SLogRecord> records;
    *pOk = true;
    size_t pos = begin;
    while (pos < end)
    {
        const auto lf = file.find('\n', pos);
        if (lf == std::string::npos || lf >= end)
        {
            *pOk = false;
            return records;
        }
        SLogRecord record;
        record.fields = SplitFields(file.substr(pos, lf - pos));
        pos = lf + 1;
        if (record.fields.size() != 9)
        {
            *pOk = false;
            return records;
        }
        if (record.fields[8] == "1")
        {
            const auto stop = file.find("\n\n", pos);
            if (stop == std::string::npos || stop + 2 > end)
            {
                *pOk = false;
                return records;
            }
            record.strDetail = file.substr(pos, stop - pos);
            pos = stop + 2;
        }
        records.push_back(record);
    }
    return records;
}

// The records from offset begin up to the header's write position as "operation state", followed by
// " detail" when there is one. A file still without its header has none; *pOk as ParseRecords.
inline std::vector<std::string> RecordLines(const std::string& file, size_t begin, bool* pOk)
{
    std::vector<std::string> lines;
    *pOk = true;
    if (file.size() < 17)
        return lines;
    for (const SLogRecord& record : ParseRecords(file, begin, HeaderWritePos(file), pOk))
    {
        std::string line = record.fields.size() > 3 ? record.fields[2] + " " + record.fields[3] : "?";
        if (!record.strDetail.empty())
            line += " " + record.strDetail;
        lines.push_back(line);
    }
    return lines;
}
