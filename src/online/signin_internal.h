#pragma once
// The sign-in's callback handling apart from its loopback socket, for tests.
#include <httplib.h>

#include <functional>
#include <string>

namespace skid::online::detail {

// Makes svr answer the browser's callback: a request for host (the Host
// header, exactly) to /callback with the given state and a code gets the
// success page and hands the code to onCode; a wrong state or no code gets
// the failure page, another path 404 and another Host 403.
void answerCallbacks(httplib::Server& svr, const std::string& host, const std::string& state, const std::string& site,
                     std::function<void(const std::string& code)> onCode);

}  // namespace skid::online::detail
