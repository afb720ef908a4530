// Test support: reading and writing whole host files, and text in the PC's
// line form.
#pragma once
#include <string>
#include <vector>

namespace testsupport {

// The bytes of a file; "" when it is missing or cannot be read.
std::string readFile(const std::string& path);
// Writes the bytes as the whole file, making its folders; a failure throws
// (the test fails with the path and the reason).
void writeFile(const std::string& path, const std::string& bytes);
// The lines joined, each followed by CR LF, the way text files are written on a PC.
std::string crlf(const std::vector<std::string>& lines);

}  // namespace testsupport
