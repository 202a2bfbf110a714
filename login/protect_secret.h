#pragma once
// Passwords kept in the settings are never stored in the clear: they are
// encrypted with an authenticated secret-key cipher under a key of this user
// (a 32-byte file in $XDG_CONFIG_HOME/orvik-player/, made on first use,
// readable by the user only) and stored as the Base64 text of the random
// nonce followed by the cipher text. Any thread.

#include <optional>
#include <string>

// The protected form of `secret`, or nothing when no key can be had (the
// caller then stores no password at all).
std::optional<std::string> ProtectSecret(const std::string& secret);

// Whether `stored` has the protected form: Base64 text long enough for a
// nonce and an authentication tag.
bool IsProtectedForm(const std::string& stored);

// The secret behind `stored`. A value in the protected form gives its secret
// only when it decrypts and authenticates under this user's key; otherwise
// nothing, so a damaged or foreign value never matches. Any other value was
// written in the clear (an older or hand-made settings file) and is the
// secret itself.
std::optional<std::string> UnprotectSecret(const std::string& stored);

// The file holding this user's key.
std::string SecretKeyPath();
