#pragma once

#include <QCoro/QCoroTask>

#include <string>

namespace tandrel {

// Google's sign-in flow: the user picks an account, and the flow gives that account's ID token.
// Raises when the user gives up, the flow times out or no ID token comes.
class GoogleSignIn {
public:
    virtual ~GoogleSignIn() = default;

    virtual QCoro::Task<std::string> signIn() = 0;
};

} // namespace tandrel
