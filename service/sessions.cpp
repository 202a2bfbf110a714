/*
 * Issues login tokens and tells from a Cookie header whether its token is unknown, current or
 * superseded. Start records the token's owner and makes it the account's latest; Find looks the
 * owner up, then compares the token with that latest one. Superseded tokens stay in owners_, which
 * is how Find tells them from unknown ones.
 */
#include "service/sessions.h"

#include <random>
#include <string_view>

namespace {

std::string NewToken() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device random;
  std::string token;
  for (int i = 0; i < 32; ++i) token += kHex[random() % 16];
  return token;
}

// The value of cookie `name` in a Cookie header ("a=1; b=2").
std::string CookieValue(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const size_t end = header.find(';');
    std::string_view pair = header.substr(0, end);
    while (pair.starts_with(' ')) pair.remove_prefix(1);
    // The size test keeps the index in range, and the '=' test stops "ab" from matching "abc=1".
    if (pair.size() > name.size() && pair.starts_with(name) && pair[name.size()] == '=') {
      return std::string(pair.substr(name.size() + 1));
    }
    if (end == std::string_view::npos) break;
    header.remove_prefix(end + 1);
  }
  return {};
}

}  // namespace

std::string Sessions::Start(const std::string& username) {
  const std::string token = NewToken();
  const std::lock_guard<std::mutex> hold(lock_);
  owners_[token] = username;
  latest_[username] = token;
  return token;
}

Sessions::State Sessions::Find(const std::string& cookieHeader, std::string& username) const {
  const std::string token = CookieValue(cookieHeader, kSessionCookie);
  const std::lock_guard<std::mutex> hold(lock_);
  const auto owner = owners_.find(token);
  if (token.empty() || owner == owners_.end()) return State::None;
  username = owner->second;
  // at() finds an entry because Start fills both maps under one lock.
  return latest_.at(username) == token ? State::Current : State::Superseded;
}
