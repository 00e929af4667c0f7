// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "base/error.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/quote.h"

namespace skid {
namespace {

// Builds and walks error chains: an Error shares ownership of a const node, and cause() leads from
// each node to the next until a null Error ends the chain. Both formatv and errorfv run
// formatImpl, which hands one argument per verb to formatOne; only errorfv passes a slot for the
// cause, so %w links an error there and merely inserts text in formatv.
struct TextNode : ErrorNode {
  std::string msg;
  Error wrapped;
  std::string text() const override { return msg; }
  Error cause() const override { return wrapped; }
};

// Lowers a capital only when no second capital follows: "No such file" becomes "no such file",
// while a word starting "IO" keeps its form.
std::string lowerFirst(std::string s) {
  if (!s.empty() && std::isupper(static_cast<unsigned char>(s[0])) &&
      (s.size() < 2 || !std::isupper(static_cast<unsigned char>(s[1]))))
    s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
  return s;
}

void formatOne(std::string& out, char verb, const FormatArg& arg, Error* wrapped) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Error>) {
          // The first non-null %w becomes the cause; later ones add only their text, since a chain
          // has one cause per link.
          if (verb == 'w' && wrapped && !*wrapped) *wrapped = v;
          out += v ? v.text() : std::string("<nil>");
        } else if constexpr (std::is_same_v<T, std::string_view>) {
          out += verb == 'q' ? quote(v) : std::string(v);
        } else if constexpr (std::is_same_v<T, bool>) {
          out += v ? "true" : "false";
        } else if constexpr (std::is_same_v<T, double>) {
          char buf[64];
          std::snprintf(buf, sizeof buf, "%g", v);
          out += buf;
        } else {
          // The cast makes negative values print as 64-bit two's complement, so -1 gives sixteen f
          // digits.
          if (verb == 'x') {
            char buf[32];
            std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(v));
            out += buf;
          } else {
            out += std::to_string(v);
          }
        }
      },
      arg);
}

std::string formatImpl(std::string_view format, std::initializer_list<FormatArg> args,
                       Error* wrapped) {
  std::string out;
  auto next = args.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    // A lone % at the very end is copied as text, which also keeps the ++i below within the
    // format.
    if (c != '%' || i + 1 == format.size()) {
      out += c;
      continue;
    }
    char verb = format[++i];
    if (verb == '%') {
      out += '%';
      continue;
    }
    if (next == args.end()) {
      out += "%!";
      out += verb;
      out += "(MISSING)";
      continue;
    }
    // Any verb uses up one argument, even an unknown one; arguments left over are ignored.
    formatOne(out, verb, *next++, wrapped);
  }
  return out;
}

}  // namespace

Error ErrorNode::cause() const { return {}; }

std::string Error::text() const { return node_ ? node_->text() : std::string(); }
Error Error::unwrap() const { return node_ ? node_->cause() : Error(); }

Failure failure(Error err) {
  if (!err) {
    std::fputs("internal error: failure() without an error\n", stderr);
    std::abort();
  }
  return Failure(std::move(err));
}

Error newError(std::string text) {
  auto n = std::make_shared<TextNode>();
  n->msg = std::move(text);
  return Error(std::move(n));
}

std::string SystemError::text() const {
  std::string msg = lowerFirst(code.message());
  return path.empty() ? op + ": " + msg : op + " " + path + ": " + msg;
}

Error systemError(std::string op, std::string path, std::error_code code) {
  auto n = std::make_shared<SystemError>();
  n->op = std::move(op);
  n->path = std::move(path);
  n->code = code;
  return Error(std::move(n));
}

Error systemError(std::string op, std::string path, int errnoValue) {
  // The generic category gives errno values their POSIX meaning, so ENOENT compares equal to
  // std::errc::no_such_file_or_directory in isNotExist.
  return systemError(std::move(op), std::move(path), std::error_code(errnoValue, std::generic_category()));
}

bool isNotExist(const Error& err) {
  // Only the outermost SystemError in the chain decides; one nested deeper is not looked at.
  auto* s = as<SystemError>(err);
  return s && s->code == std::errc::no_such_file_or_directory;
}

bool is(const Error& err, const Error& target) {
  // The loop ends at a null Error before comparing it, so a null target never matches.
  for (Error e = err; e; e = e.unwrap())
    if (e == target) return true;
  return false;
}

std::string formatv(std::string_view format, std::initializer_list<FormatArg> args) {
  return formatImpl(format, args, nullptr);
}

Error errorfv(std::string_view format, std::initializer_list<FormatArg> args) {
  auto n = std::make_shared<TextNode>();
  // The node is filled while still mutable, before Error takes it as const.
  n->msg = formatImpl(format, args, &n->wrapped);
  return Error(std::move(n));
}

}  // namespace skid
