// A fault in the input of an authoring tool: the file, the line (0 when the file has no lines
// or the fault is in the file as a whole) and what is wrong. Printed as "FILE:LINE: message".
#pragma once
#include <stdexcept>
#include <string>

namespace tools {

class PackFault : public std::runtime_error {
 public:
  PackFault(std::string file, int line, const std::string& message)
      : std::runtime_error(message), file_(std::move(file)), line_(line) {}
  const std::string& file() const { return file_; }
  int line() const { return line_; }
  std::string Describe() const {
    return line_ > 0 ? file_ + ":" + std::to_string(line_) + ": " + what() : file_ + ": " + what();
  }

 private:
  std::string file_;
  int line_;
};

}  // namespace tools
