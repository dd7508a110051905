// A stream buffer that hands each whole line written to it to a callback,
// and passes everything on to another stream (the terminal) as well: a
// played scenario's trace for the window's panel.
#pragma once

#include <functional>
#include <ostream>
#include <streambuf>
#include <string>

class LineSink : public std::streambuf {
 public:
  LineSink(std::ostream& also, std::function<void(const std::string& line)> heard)
      : also_(also), heard_(std::move(heard)) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    also_.put(ch);
    if (ch == '\n') {
      also_.flush();
      heard_(line_);
      line_.clear();
    } else {
      line_ += ch;
    }
    return c;
  }

 private:
  std::ostream& also_;
  std::function<void(const std::string&)> heard_;
  std::string line_;
};
