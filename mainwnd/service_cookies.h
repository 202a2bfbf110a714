#pragma once
// The service's session cookies of the account that logged out must never
// reach the service again on behalf of the next account.

// Empties the client's cookie store.
void ForgetServiceCookies();
