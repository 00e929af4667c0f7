// SPDX-FileCopyrightText: Skid LAN CE developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The HTTP client on WinHTTP. The blocking WinHTTP calls run on the
// transfer's worker thread; the end of the Context closes the request
// handle, which makes a pending call return at once.
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

#include "base/json.h"
#include "platform/http_transfer.h"
#include "platform/env.h"
#include "platform/win32/util.h"

namespace skid::http {
namespace {

using platform::win::narrow;
using platform::win::widen;
using platform::win::winError;

// One session per proxy, kept for the life of the process (WinHTTP sessions
// are thread-safe): none for direct requests, which use no proxy of the
// system's; a named one for each proxy the environment has named
// (proxyFor). The proxy is set on the session because Wine ignores it on
// a request.
HINTERNET session(const std::wstring& proxy) {
  static std::mutex mu;
  static std::map<std::wstring, HINTERNET> sessions;
  std::lock_guard lock(mu);
  HINTERNET& s = sessions[proxy];
  if (!s)
    s = proxy.empty() ? WinHttpOpen(L"SkidLauncher", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                    WINHTTP_NO_PROXY_BYPASS, 0)
                      : WinHttpOpen(L"SkidLauncher", WINHTTP_ACCESS_TYPE_NAMED_PROXY, proxy.c_str(),
                                    WINHTTP_NO_PROXY_BYPASS, 0);
  return s;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string envAny(const char* upper, const char* lowerName) {
  std::string v = platform::getEnv(upper);
  return v.empty() ? platform::getEnv(lowerName) : v;
}

// Whether NO_PROXY exempts the host: "*", or an entry naming the host or a
// domain above it (".example.com" and "example.com" alike), with an
// optional ":port" that must then match too.
bool exempt(const std::string& host, int port) {
  std::string list = lower(envAny("NO_PROXY", "no_proxy"));
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    std::string entry = list.substr(start, end - start);
    start = end + 1;
    entry.erase(0, entry.find_first_not_of(" \t"));
    entry.erase(entry.find_last_not_of(" \t") + 1);
    if (entry == "*") return true;
    if (auto colon = entry.rfind(':'); colon != std::string::npos && entry.find(']') == std::string::npos) {
      if (std::atoi(entry.c_str() + colon + 1) != port) continue;
      entry.resize(colon);
    }
    if (!entry.empty() && entry.front() == '.') entry.erase(0, 1);
    if (entry.empty()) continue;
    if (host == entry || (host.size() > entry.size() && host.ends_with("." + entry))) return true;
  }
  return false;
}

// The proxy for a request, as "host:port", or empty text for none: the
// standard variables as Go's default transport reads them. HTTP_PROXY serves
// http, HTTPS_PROXY https; localhost and loopback addresses never go through
// a proxy, and NO_PROXY exempts the hosts it names.
std::wstring proxyFor(bool https, const std::string& hostName, int port) {
  std::string proxy = https ? envAny("HTTPS_PROXY", "https_proxy") : envAny("HTTP_PROXY", "http_proxy");
  if (proxy.empty()) return {};
  std::string host = lower(hostName);
  if (host == "localhost" || host.ends_with(".localhost") || host.starts_with("127.") || host == "[::1]" ||
      host == "::1" || exempt(host, port))
    return {};
  // "http://user@proxy:3128/" → "proxy:3128"
  if (auto scheme = proxy.find("://"); scheme != std::string::npos) proxy.erase(0, scheme + 3);
  proxy.resize(std::min(proxy.size(), proxy.find('/')));
  if (auto at = proxy.rfind('@'); at != std::string::npos) proxy.erase(0, at + 1);
  return widen(proxy);
}

Headers parseRawHeaders(const std::wstring& raw) {
  Headers out;
  std::string text = narrow(raw);
  size_t pos = text.find("\r\n");  // skip the status line
  while (pos != std::string::npos && pos + 2 < text.size()) {
    size_t start = pos + 2;
    size_t end = text.find("\r\n", start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (auto colon = line.find(':'); colon != std::string::npos) {
      std::string value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(" \t"));
      out.emplace_back(line.substr(0, colon), value);
    }
    pos = end;
  }
  return out;
}

class WinHttpTransfer : public detail::Transfer {
 public:
  WinHttpTransfer(const Request& req) : Transfer(req.method, req.url), req_(req) {}

 protected:
  void run() override {
    Error failure = exchange();
    std::lock_guard lock(hmu_);
    if (request_) WinHttpCloseHandle(request_);
    if (connect_) WinHttpCloseHandle(connect_);
    request_ = connect_ = nullptr;
    finish(failure);
  }

  bool joinable() const override { return false; }

  void wake() override {
    std::lock_guard lock(hmu_);
    if (request_) WinHttpCloseHandle(request_);
    request_ = nullptr;
  }

 private:
  static Error fail(const char* op) { return winError(op, "", GetLastError()); }

  // Where a redirect leads, from the address that answered with it.
  static std::wstring resolve(const URL_COMPONENTS& uc, const std::wstring& location) {
    if (location.find(L"://") != std::wstring::npos) return location;
    std::wstring scheme(uc.lpszScheme, uc.dwSchemeLength);
    if (location.starts_with(L"//")) return scheme + L":" + location;
    std::wstring origin = scheme + L"://" + std::wstring(uc.lpszHostName, uc.dwHostNameLength) + L":" +
                          std::to_wstring(uc.nPort);
    if (location.starts_with(L"/")) return origin + location;
    std::wstring path(uc.lpszUrlPath, uc.dwUrlPathLength);
    return origin + path.substr(0, path.rfind(L'/') + 1) + location;
  }

  // Scheme, host (in any letter case) and port of a cracked address.
  static std::wstring origin(const URL_COMPONENTS& uc) {
    std::wstring host(uc.lpszHostName, uc.dwHostNameLength);
    CharLowerBuffW(host.data(), static_cast<DWORD>(host.size()));
    return std::to_wstring(uc.nScheme) + L"://" + host + L":" + std::to_wstring(uc.nPort);
  }

  // Credentials are for the origin they were given for: a redirect to
  // another scheme, host or port doesn't carry them along.
  static bool credential(const std::string& name) { return equalFoldASCII(name, "Authorization") || equalFoldASCII(name, "Cookie"); }

  // Redirects are followed here rather than by WinHTTP, so that every
  // Windows (and Wine) treats them alike: at most 10, and a POST answered
  // with 301, 302 or 303 goes on as a GET without its body.
  Error exchange() {
    if (!session(L"")) return fail("WinHttpOpen");
    std::wstring url = widen(req_.url), method = widen(req_.method);
    std::wstring firstOrigin;
    std::string body = req_.body;
    for (int redirects = 0;; ++redirects) {
      URL_COMPONENTS uc{};
      uc.dwStructSize = sizeof uc;
      uc.dwSchemeLength = uc.dwHostNameLength = uc.dwUrlPathLength = uc.dwExtraInfoLength = static_cast<DWORD>(-1);
      if (!WinHttpCrackUrl(url.c_str(), 0, 0, &uc)) return fail("parse");
      if (uc.nScheme != INTERNET_SCHEME_HTTP && uc.nScheme != INTERNET_SCHEME_HTTPS)
        return newError("unsupported protocol scheme");
      if (redirects == 0) firstOrigin = origin(uc);
      const bool sameOrigin = origin(uc) == firstOrigin;
      HINTERNET request = open(uc, method);
      if (!request) return aborted() ? newError("aborted") : fail("connect");

      std::wstring headers;
      for (const auto& [name, value] : req_.headers)
        if (sameOrigin || !credential(name)) headers += widen(name) + L": " + widen(value) + L"\r\n";
      if (!WinHttpSendRequest(request, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                              static_cast<DWORD>(headers.size()), body.empty() ? WINHTTP_NO_REQUEST_DATA : body.data(),
                              static_cast<DWORD>(body.size()), static_cast<DWORD>(body.size()), 0))
        return fail("send");
      if (!WinHttpReceiveResponse(request, nullptr)) return fail("receive");

      DWORD status = 0, size = sizeof status;
      if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
        return fail("receive");
      Headers answer = parseRawHeaders(rawHeaders(request));
      auto location = headerValue(answer, "Location");
      bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
      if (redirect && location) {
        if (redirects == 10) return newError("stopped after 10 redirects");
        url = resolve(uc, widen(*location));
        if (status == 303 || (status != 307 && status != 308 && method == L"POST")) {
          if (method != L"HEAD") method = L"GET";
          body.clear();
        }
        continue;
      }
      // A connection that drops before the announced length is a failure,
      // which WinHTTP (in Wine at least) reports as a plain end of data.
      long long length = -1;
      if (auto cl = headerValue(answer, "Content-Length"); cl && method != L"HEAD" && status != 204 && status != 304)
        length = std::atoll(cl->c_str());
      publish(static_cast<int>(status), std::move(answer), narrow(url));
      return readBody(request, length);
    }
  }

  // A request on a new connection; the previous one, if any, is closed.
  HINTERNET open(const URL_COMPONENTS& uc, const std::wstring& method) {
    std::lock_guard lock(hmu_);
    if (request_) WinHttpCloseHandle(request_);
    if (connect_) WinHttpCloseHandle(connect_);
    request_ = connect_ = nullptr;
    if (aborted()) return nullptr;
    std::wstring host(uc.lpszHostName, uc.dwHostNameLength);
    std::wstring path = std::wstring(uc.lpszUrlPath, uc.dwUrlPathLength) + std::wstring(uc.lpszExtraInfo, uc.dwExtraInfoLength);
    if (path.empty()) path = L"/";
    HINTERNET via = session(proxyFor(uc.nScheme == INTERNET_SCHEME_HTTPS, narrow(host), uc.nPort));
    if (!via) return nullptr;
    connect_ = WinHttpConnect(via, host.c_str(), uc.nPort, 0);
    if (!connect_) return nullptr;
    request_ = WinHttpOpenRequest(connect_, method.c_str(), path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                  WINHTTP_DEFAULT_ACCEPT_TYPES, uc.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0);
    if (!request_) return nullptr;
    DWORD noCookies = WINHTTP_DISABLE_COOKIES;
    WinHttpSetOption(request_, WINHTTP_OPTION_DISABLE_FEATURE, &noCookies, sizeof noCookies);
    DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(request_, WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never);
    // The overall limit is the Context's; WinHTTP's own limits only keep it
    // from giving up earlier (0 = wait without end).
    int ms = 0;
    if (auto dl = context().deadline()) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*dl - Clock::now()).count();
      ms = static_cast<int>(std::max<long long>(1, std::min<long long>(left + 1000, 0x7fffffff)));
    }
    // A stall limit becomes the receive time-out: a connection that sends
    // nothing for that long fails the pending receive or read. Wine may not
    // end a blocking read on it, so the transfer watches the reader's side
    // as well (http_transfer.cpp).
    int receive = ms;
    if (long long stall = req_.stallTimeout.count(); stall > 0)
      receive = static_cast<int>(ms > 0 ? std::min<long long>(ms, stall) : std::min<long long>(stall, 0x7fffffff));
    WinHttpSetTimeouts(request_, ms, ms, ms, receive);
    return request_;
  }

  static std::wstring rawHeaders(HINTERNET request) {
    DWORD size = 0;
    WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size,
                        WINHTTP_NO_HEADER_INDEX);
    std::wstring raw(size / sizeof(wchar_t) + 1, L'\0');
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX, raw.data(), &size,
                             WINHTTP_NO_HEADER_INDEX))
      return {};
    raw.resize(size / sizeof(wchar_t));
    return raw;
  }

  Error readBody(HINTERNET request, long long length) {
    std::string buf(64 * 1024, '\0');
    long long total = 0;
    auto end = [&]() -> Error {
      if (length >= 0 && total < length) return newError("unexpected EOF");
      return {};
    };
    for (;;) {
      // Ask what has arrived first: a read of more than that may wait for
      // the buffer to fill instead of handing over what is there.
      DWORD avail = 0, got = 0;
      if (!WinHttpQueryDataAvailable(request, &avail)) return fail("read");
      if (avail == 0) return end();
      if (!WinHttpReadData(request, buf.data(), std::min<DWORD>(avail, static_cast<DWORD>(buf.size())), &got))
        return fail("read");
      if (got == 0) return end();
      total += got;
      if (!push(buf.data(), got)) return newError("aborted");
    }
  }

  Request req_;
  std::mutex hmu_;  // guards the handles against the closing in wake()
  HINTERNET connect_ = nullptr, request_ = nullptr;
};

}  // namespace

Result<Response> send(Request req) {
  auto t = std::make_shared<WinHttpTransfer>(req);
  return detail::Transfer::start(t, req);
}

}  // namespace skid::http
