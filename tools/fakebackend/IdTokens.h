#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace tandrel::fakebackend {

struct RecordedRequest;

// The signed-in user's ID token as the backend checks it before it serves the user: a JWT of the
// account service for the backend's own project (its audience, with the issuer
// "https://securetoken.google.com/" followed by it) that names a user and has not expired. The
// signature is not checked, as a backend pointed at the account service's emulator does not (the
// emulator signs nothing): the program's emulator sign-ins and the tokens minted below both pass.

// The project the account emulator runs as, wherever the tests and scripts start it.
inline constexpr const char* kEmulatorProject = "demo-tandrel";

struct IdTokenClaims {
    std::string subject = "u1";
    std::string audience = kEmulatorProject;
    std::optional<std::string> issuer; // nothing: the account service's for the audience
    // From now on the peers' shared clock (peers/ClientSecrets.h); negative: already expired.
    std::chrono::seconds lifetime = std::chrono::hours(1);
};

// An unsigned ID token as the emulator issues one, for tests that stand in for the sign-in
// service.
std::string mintIdToken(const IdTokenClaims& claims = {});

// Why the request is not from a signed-in user of `project`: no Authorization header, more than
// one, or one that is not "Bearer " and a valid ID token of that project. Nothing when it is.
// Never includes the token.
std::optional<std::string> idTokenProblem(const RecordedRequest& request, const std::string& project);

} // namespace tandrel::fakebackend
