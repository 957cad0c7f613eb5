#include "AccountRelay.h"

#include "peers/PeerHttpServer.h"
#include "peers/RequestHead.h"

#include <QHostAddress>

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tandrel::authemulator {

namespace {

// The head of an answer the upstream sends is read up to this; the account service's are small.
constexpr qsizetype kMaxAnswerHeadBytes = 64 * 1024;

std::string_view viewOf(const QByteArray& bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// The size at the start of a chunk's line, in hex, before any extension; nothing when there is none.
std::optional<std::size_t> chunkSize(std::string_view line)
{
    const std::string_view digits = line.substr(0, std::min(line.find_first_of("; \t"), line.size()));
    std::size_t size = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size, 16);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return size;
}

// The upstream's answer to one request, passed on to the client as it comes: its head once it is
// whole, without the upstream's own Connection header, then its body as its framing gives it, up
// to the body's end. An answer to HEAD, or a 204 or 304, has no body whatever its head says. A
// client of HTTP/1.0 cannot read the chunked coding (RFC 9112 §6.1): a chunked body is decoded for
// it and goes on whole, with its length.
class UpstreamAnswer {
public:
    UpstreamAnswer(peers::PeerResponder responder, bool toHead, bool clientReadsChunks)
        : responder_(std::move(responder)), toHead_(toHead), clientReadsChunks_(clientReadsChunks)
    {
    }

    // Bytes as they came from the upstream.
    void take(const QByteArray& bytes)
    {
        if (part_ == Part::done)
            return;
        buffered_ += bytes;
        while (part_ != Part::done && step()) {
        }
    }

    // The upstream closed its connection: a body that ends with the close is whole; any other
    // answer ends as far as it went on, and the client sees it cut short (or, decoded for a client
    // of HTTP/1.0, not at all).
    void upstreamClosed()
    {
        if (part_ == Part::untilClose)
            finish();
        else if (part_ != Part::done)
            responder_.complete();
        part_ = Part::done;
    }

private:
    enum class Part { head, length, untilClose, chunkSize, chunkData, chunkEnd, trailer, done };

    bool step()
    {
        switch (part_) {
        case Part::head: return readHead();
        case Part::length: {
            const auto n = available();
            passOn(n);
            left_ -= static_cast<std::size_t>(n);
            if (left_ == 0)
                finish();
            return false;
        }
        case Part::untilClose: passOn(buffered_.size()); return false;
        case Part::chunkSize: {
            const auto line = takeLine();
            if (!line)
                return false;
            const auto size = chunkSize(*line);
            if (!size)
                return fail();
            left_ = *size;
            part_ = left_ == 0 ? Part::trailer : Part::chunkData;
            return true;
        }
        case Part::chunkData: {
            const auto n = available();
            if (decoding_)
                decoded_ += buffered_.left(n);
            passOn(n);
            left_ -= static_cast<std::size_t>(n);
            if (left_ > 0)
                return false;
            part_ = Part::chunkEnd;
            return true;
        }
        case Part::chunkEnd: {
            const auto line = takeLine();
            if (!line)
                return false;
            if (!line->empty())
                return fail();
            part_ = Part::chunkSize;
            return true;
        }
        case Part::trailer: {
            // Trailer fields are not passed to a client that gets the body decoded.
            const auto line = takeLine();
            if (!line)
                return false;
            if (line->empty())
                finish();
            return true;
        }
        case Part::done: return false;
        }
        return false;
    }

    bool readHead()
    {
        const auto end = peers::findHeadEnd(viewOf(buffered_));
        if (!end)
            return buffered_.size() > kMaxAnswerHeadBytes ? fail() : false;
        const peers::AnswerHead head = peers::readAnswerHead(viewOf(buffered_).substr(0, end->length));
        buffered_.remove(0, static_cast<qsizetype>(end->taken));
        if (!head.fault.empty())
            return fail();
        // An interim answer is not passed on: the request went on whole, and nothing is upgraded.
        if (head.status < 200)
            return true;

        const auto coding = peers::headerValue(head.headers, "Transfer-Encoding");
        const auto length = peers::headerValue(head.headers, "Content-Length");
        // Chunked only as the last coding, such as "chunked" in "gzip, chunked".
        const bool chunked = coding && peers::sameHeaderName(peers::listMembers(*coding).back(), "chunked");
        // Two lengths, or one that is none, would leave the body's end to a guess.
        if (!coding && peers::contentLengthFault(head.headers))
            return fail();
        QByteArray out = QByteArray::fromStdString(head.statusLine) + "\r\n";
        for (const auto& [name, value] : head.headers) {
            // The relay's own Connection header goes on instead.
            if (peers::sameHeaderName(name, "Connection"))
                continue;
            if (!clientReadsChunks_ && (peers::sameHeaderName(name, "Transfer-Encoding")
                                        || (chunked && peers::sameHeaderName(name, "Content-Length"))))
                continue;
            out += QByteArray::fromStdString(name + ": " + value + "\r\n");
        }

        if (toHead_ || head.status == 204 || head.status == 304) {
            responder_.writeHead(out);
            finish();
            return false;
        }
        if (chunked) {
            part_ = Part::chunkSize;
            decoding_ = !clientReadsChunks_;
            if (decoding_)
                decodedHead_ = out;
            else
                responder_.writeHead(out);
            return true;
        }
        responder_.writeHead(out);
        if (coding || !length) {
            part_ = Part::untilClose;
            return true;
        }
        left_ = *peers::readContentLength(*length);
        part_ = Part::length;
        if (left_ == 0)
            finish();
        return true;
    }

    // The next line of the chunked coding, without its line end; nothing while it is not whole.
    std::optional<std::string> takeLine()
    {
        const qsizetype lineFeed = buffered_.indexOf('\n');
        if (lineFeed < 0) {
            if (buffered_.size() > kMaxAnswerHeadBytes)
                fail();
            return std::nullopt;
        }
        std::string line = buffered_.left(lineFeed).toStdString();
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        passOn(lineFeed + 1);
        return line;
    }

    // What has come of the body, or of the chunk, up to its end.
    qsizetype available() const
    {
        return static_cast<qsizetype>(std::min(static_cast<std::size_t>(buffered_.size()), left_));
    }

    // Takes the next `n` bytes; they go to the client as they came unless its body is decoded.
    void passOn(qsizetype n)
    {
        if (!decoding_)
            responder_.write(buffered_.left(n));
        buffered_.remove(0, n);
    }

    void finish()
    {
        if (decoding_) {
            responder_.writeHead(decodedHead_ + "Content-Length: " + QByteArray::number(decoded_.size()) + "\r\n");
            responder_.write(decoded_);
        }
        responder_.complete();
        part_ = Part::done;
    }

    // What the upstream sent does not read as an answer: the client's connection ends without one.
    bool fail()
    {
        responder_.drop();
        part_ = Part::done;
        return false;
    }

    peers::PeerResponder responder_;
    bool toHead_ = false;
    bool clientReadsChunks_ = true;
    bool decoding_ = false; // a chunked body, for a client that cannot read it so
    Part part_ = Part::head;
    QByteArray buffered_;
    std::size_t left_ = 0; // of the body, or of the chunk
    QByteArray decodedHead_; // written with the decoded body, once it is whole
    QByteArray decoded_;
};

} // namespace

AccountRelay::AccountRelay(std::uint16_t targetPort) : targetPort_(targetPort)
{
    if (!server_.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("no free port on 127.0.0.1 for the account relay");
    port_ = static_cast<std::uint16_t>(server_.serverPort());
    connect(&server_, &QTcpServer::newConnection, this, &AccountRelay::onConnection);
}

AccountRelay::~AccountRelay()
{
    for (const QPointer<QTcpSocket>& socket : open_)
        if (socket)
            socket->abort();
}

std::string AccountRelay::hostAndPort() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

void AccountRelay::pass()
{
    mode_ = Mode::pass;
}

void AccountRelay::refuse()
{
    mode_ = Mode::refuse;
}

void AccountRelay::hang()
{
    mode_ = Mode::hang;
}

void AccountRelay::answer(std::string statusLine, std::string contentType, std::string body)
{
    mode_ = Mode::answer;
    replyHead_ = QByteArray::fromStdString("HTTP/1.1 " + statusLine + "\r\nContent-Type: " + contentType
                                           + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n");
    replyBody_ = QByteArray::fromStdString(body);
}

void AccountRelay::onConnection()
{
    while (QTcpSocket* client = server_.nextPendingConnection()) {
        client->setParent(this);
        open_.emplace_back(client);
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        switch (mode_) {
        case Mode::refuse:
            // Closed before a byte is read: to the client, the connection was refused or reset.
            ++heldOrAnswered_;
            client->abort();
            client->deleteLater();
            break;
        case Mode::hang:
            ++heldOrAnswered_;
            break;
        case Mode::answer:
            ++heldOrAnswered_;
            answerWhenComplete(client);
            break;
        case Mode::pass:
            ++passed_;
            passWhenComplete(client);
            break;
        }
    }
}

void AccountRelay::passWhenComplete(QTcpSocket* client)
{
    // One request per connection, so that a kept-alive connection never carries a later request
    // past a mode switched meanwhile: the upstream is asked to close after its answer, and the
    // client's connection ends with it. A later request on it is never read.
    const std::uint16_t target = targetPort_;
    peers::readRequests(client, peers::bodyBound::accounts, [target](const peers::PeerRequest& request,
                                                                     const peers::PeerResponder& responder) {
        responder.closeAfterAnswer();
        QByteArray forwarded = QByteArray::fromStdString(request.method + " " + request.target + " HTTP/1.1\r\n");
        for (const auto& [name, value] : request.headers)
            if (QByteArray::fromStdString(name).toLower() != "connection")
                forwarded += QByteArray::fromStdString(name + ": " + value + "\r\n");
        forwarded += "Connection: close\r\n\r\n" + QByteArray::fromStdString(request.body);
        QTcpSocket* client = responder.socket();
        auto answer = std::make_shared<UpstreamAnswer>(responder, request.method == "HEAD",
                                                       request.version == "HTTP/1.1");
        auto* upstream = new QTcpSocket(client);
        connect(upstream, &QTcpSocket::connected, client, [upstream, forwarded] { upstream->write(forwarded); });
        connect(upstream, &QTcpSocket::readyRead, client, [answer, upstream] { answer->take(upstream->readAll()); });
        connect(upstream, &QTcpSocket::disconnected, client, [answer, upstream] {
            answer->take(upstream->readAll());
            answer->upstreamClosed();
        });
        connect(upstream, &QTcpSocket::errorOccurred, client,
                [responder, answer, upstream](QAbstractSocket::SocketError error) {
                    if (error != QAbstractSocket::RemoteHostClosedError)
                        responder.drop();
                    else
                        answer->take(upstream->readAll());
                });
        upstream->connectToHost(QHostAddress::LocalHost, target);
    });
}

void AccountRelay::answerWhenComplete(QTcpSocket* client)
{
    // The reply goes out once the whole request is in, as a server's would, and ends the connection.
    const QByteArray head = replyHead_;
    const QByteArray body = replyBody_;
    peers::readRequests(client, peers::bodyBound::accounts,
                        [head, body](const peers::PeerRequest&, const peers::PeerResponder& responder) {
                            responder.closeAfterAnswer();
                            responder.answer(head, body);
                        });
}

} // namespace tandrel::authemulator
