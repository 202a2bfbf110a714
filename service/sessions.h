#pragma once
// Login sessions of the demo service: a random token per login, sent back as
// the session cookie. Only an account's latest session is current; an earlier
// one is told that the account logged in elsewhere.

#include <map>
#include <mutex>
#include <string>

inline constexpr const char* kSessionCookie = "ORVIKSID";

class Sessions {
 public:
  enum class State { None, Current, Superseded };

  // Starts a session for `username` and returns its token.
  std::string Start(const std::string& username);
  // The state of the session named by a Cookie header, and its account.
  State Find(const std::string& cookieHeader, std::string& username) const;

 private:
  mutable std::mutex lock_;
  std::map<std::string, std::string> owners_;  // token -> account
  std::map<std::string, std::string> latest_;  // account -> token
};
