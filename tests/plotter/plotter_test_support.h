// Helpers for the plotter tests: a scratch directory, files in it, and a
// compact text form of a read tree.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "plotter/tree.h"

namespace klados::testing {

// A fresh directory under the system's temporary directory, made current for
// the test and removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "klados-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a scratch directory";
    path_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

  void write(const std::string& name, const std::string& content) const {
    std::ofstream(path_ / name, std::ios::binary) << content;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// The tree in the notation it was read from, normalised: children in
// parentheses, labels joined by "|", ":" and the length when it is not 0.
inline std::string describe(const PlotNode* node) {
  std::ostringstream out;
  if (node->firstChild != nullptr) {
    out << '(';
    for (const PlotNode* child = node->firstChild; child != nullptr; child = child->nextSibling) {
      if (child != node->firstChild) out << ',';
      out << describe(child);
    }
    out << ')';
  }
  for (std::size_t i = 0; i < node->labels.size(); ++i) {
    out << (i > 0 ? "|" : "") << node->labels[i]->text;
  }
  if (node->length != 0) out << ':' << node->length;
  return out.str();
}

}  // namespace klados::testing
