// QDBoost - helper library
// QDBoostRegex: the exported whole-text regular-expression match "RegexMatch", over Boost.Regex.
#include <boost/regex.hpp>

// True when the whole text matches the pattern (Perl syntax: classes, bounded repetition,
// alternation, capturing and "(?:" groups). Null arguments, a malformed pattern and a match that
// grows too complex give false; no exception leaves the library.
extern "C" __attribute__((visibility("default"))) bool RegexMatch(const char* pattern, const char* text)
{
    if (pattern == nullptr || text == nullptr)
        return false;
    try
    {
        const boost::regex expression(pattern, boost::regex::perl);
        return boost::regex_match(text, expression);
    }
    catch (...)
    {
        return false;
    }
}
