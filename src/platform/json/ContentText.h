#pragma once

// Texts the content reader's messages are made of. For the reader's own files, not for components.

#include <string>
#include <string_view>

namespace bw {

class ContentDocument;
struct ContentNode;

std::string inQuotes(std::string_view s);
// A short, bounded picture of a value for messages: scalars as JSON, containers shortened.
std::string describeValue(const ContentDocument& doc, const ContentNode& n);
// A number as a file would say it: whole numbers without a fraction, others as JSON writes them.
std::string numberText(double v);
// A number value as a double (0 for other values).
double numberOf(const ContentNode& n);

}  // namespace bw
