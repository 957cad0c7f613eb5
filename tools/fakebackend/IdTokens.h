#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace tandrel::fakebackend {

struct RecordedRequest;

// The signed-in user's ID token as the backend checks it before it serves the user: a JWT of the
// account service (issuer "https://securetoken.google.com/" followed by the project, which is its
// audience) that names a user and has not expired. The signature is not checked, as a backend
// pointed at the account service's emulator does not (the emulator signs nothing): the program's
// emulator sign-ins and the tokens minted below both pass, and any project is taken.

struct IdTokenClaims {
    std::string subject = "u1";
    std::string audience = "demo-tandrel";
    std::optional<std::string> issuer; // nothing: the account service's for the audience
    // From now on the peers' shared clock (peers/ClientSecrets.h); negative: already expired.
    std::chrono::seconds lifetime = std::chrono::hours(1);
};

// An unsigned ID token as the emulator issues one, for tests that stand in for the sign-in
// service.
std::string mintIdToken(const IdTokenClaims& claims = {});

// Why the request is not from a signed-in user: no Authorization header, more than one, or one
// that is not "Bearer " and a valid ID token. Nothing when it is. Never includes the token.
std::optional<std::string> idTokenProblem(const RecordedRequest& request);

} // namespace tandrel::fakebackend
