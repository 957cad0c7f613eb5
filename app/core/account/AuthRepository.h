#pragma once

#include "core/account/AuthStatus.h"
#include "core/streams/ReplayStream.h"

#include <QCoro/QCoroTask>

#include <string>

namespace tandrel {

// The one place that talks to the account service: sign-in, account creation, Google, sign-out,
// and the sign-in state as a stream that replays its latest value to each new listener.
class AuthRepository {
public:
    virtual ~AuthRepository() = default;

    virtual ReplayStream<AuthStatus>& statusStream() = 0;
    virtual QCoro::Task<void> signInWithEmail(std::string email, std::string password) = 0;
    virtual QCoro::Task<void> createAccount(std::string email, std::string name, std::string lastName,
                                            std::string password) = 0;
    virtual QCoro::Task<void> signInWithGoogle() = 0;
    virtual QCoro::Task<void> signOut() = 0;
};

} // namespace tandrel
