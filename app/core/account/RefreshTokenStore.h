#pragma once

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace tandrel {

// Where the signed-in user's refresh token is kept between runs.
class RefreshTokenStore {
public:
    virtual ~RefreshTokenStore() = default;

    virtual QCoro::Task<std::optional<std::string>> read() = 0;
    virtual QCoro::Task<void> write(std::string refreshToken) = 0;
    virtual QCoro::Task<void> remove() = 0;
};

// Keeps the token for this run only.
class MemoryRefreshTokenStore : public RefreshTokenStore {
public:
    QCoro::Task<std::optional<std::string>> read() override
    {
        // A copy by name: g++ 12 moves from a member named in co_return.
        std::optional<std::string> token = token_;
        co_return token;
    }
    QCoro::Task<void> write(std::string refreshToken) override
    {
        token_ = std::move(refreshToken);
        co_return;
    }
    QCoro::Task<void> remove() override
    {
        token_.reset();
        co_return;
    }

private:
    std::optional<std::string> token_;
};

} // namespace tandrel
