#pragma once
// Web addresses: the one rule for what the program takes as a web page or
// a service host, and hands to the browser. Any thread.

#include <string>
#include <string_view>

// Whether `text` is an http or https URL: it begins with "http://" or
// "https://", the scheme in any letter case as URLs allow, and something
// follows the scheme. Blanks and other characters after it are left to the
// caller to judge.
bool IsWebAddress(std::string_view text);

// `url` as the program log may name it: scheme, host, port and path only.
// The query and the fragment (a login's password, a session id or a token
// may travel there) and a user and password before the host are dropped.
std::string UrlForLog(std::string_view url);
