#pragma once

#include <atomic>
#include <string>
#include <string_view>

namespace ratedesk {

enum class SignInState {
    Accepted,
    Rejected,       // the service answered and said no
    NotConfigured,  // no base address
    NotSecure,      // not https, and not plain http to this computer
    Unreachable,    // no connection, or the certificate did not verify
    TimedOut,
    ServiceError,    // a reply that is not 2xx
    UnreadableReply  // not a JSON object with data.status
};

struct SignInResult {
    SignInState state = SignInState::Rejected;
    // What the user is told when the service could not decide; empty for
    // Accepted and Rejected.
    std::string problem;

    bool accepted() const { return state == SignInState::Accepted; }
};

struct SignInOptions {
    long connectTimeoutSeconds = 10;
    long totalTimeoutSeconds = 20;
    // Set from another thread to give the request up soon (the window that
    // asked has closed); the result is then Unreachable.
    const std::atomic<bool>* abandoned = nullptr;
};

// True for a base address the password may be sent to: https://, or http://
// to 127.0.0.1, ::1 or localhost.
bool isSafeSignInAddress(std::string_view baseUrl);

// POSTs "email" and "password", form-encoded and exactly as given, to
// baseUrl + "/api/v1/users/test" and reads data.status of the reply. Nothing
// is sent to an address that is not safe. The encoded body is wiped before
// this returns. Never throws for network or reply problems.
SignInResult signIn(std::string_view baseUrl, std::string_view email, std::string_view password,
                    const SignInOptions& options = {});

}  // namespace ratedesk
