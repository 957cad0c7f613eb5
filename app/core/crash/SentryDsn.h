#pragma once

#include <optional>
#include <string>

namespace tandrel {

// A crash-report DSN: {scheme}://{public_key}@{host}[:{port}]/{path/}{project_id}.
struct SentryDsn {
    std::string scheme; // "https", or "http" for a peer on 127.0.0.1
    std::string publicKey;
    std::string host;
    std::optional<int> port;
    std::string path; // empty or ending in "/"
    std::string projectId;
    std::string text; // as given

    // {scheme}://{host}[:{port}]/{path/}api/{project_id}/envelope/
    std::string envelopeUrl() const;

    // Nothing, with the reason in `problem`, when the text is not a DSN we send to: https with any
    // host, http only to 127.0.0.1 (the tests' peer); a key of letters and digits; a numeric project.
    static std::optional<SentryDsn> parse(const std::string& text, std::string* problem = nullptr);
};

} // namespace tandrel
