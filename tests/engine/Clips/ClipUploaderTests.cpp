#include "Clips/ClipUploader.h"
#include "TestHttpServer.h"
#include "TestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

namespace {

class ClipUploaderTest : public testing::Test {
protected:
    TestHttpServer server;
    QNetworkAccessManager session;
    // A formatting endpoint with a path, a query and user information, none of which may travel.
    ClipUploader uploader{
        QUrl(QStringLiteral("http://someone:secret@127.0.0.1:%1/v1/format?key=1#top").arg(server.port())), session};
    const QByteArray audio{"fLaC\0\x01\xff binary", 15};

    ClipUploader::SendResult send()
    {
        std::optional<ClipUploader::SendResult> result;
        uploader.send(audio, QStringLiteral("salam donya"), QStringLiteral("سلام دنیا"), QStringLiteral("fa-IR"),
                      QStringLiteral("1.2 (34)"), [&](const ClipUploader::SendResult& r) { result = r; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(UploadError::network(QStringLiteral("no result")));
    }

    ClipUploader::DeleteResult remove(const QString& code)
    {
        std::optional<ClipUploader::DeleteResult> result;
        uploader.remove(code, [&](const ClipUploader::DeleteResult& r) { result = r; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
        return result.value_or(UploadError::network(QStringLiteral("no result")));
    }

    ClipUploader::SendResult sendAnswered(const HttpResponse& response)
    {
        server.route("POST", "/v1/clips", [response](const HttpRequest&) { return response; });
        return send();
    }

    ClipUploader::DeleteResult removeAnswered(const HttpResponse& response)
    {
        server.route("DELETE", "/v1/clips/c1", [response](const HttpRequest&) { return response; });
        return remove(QStringLiteral("c1"));
    }
};

}

TEST_F(ClipUploaderTest, SendsNothingUnencryptedBeyondThisComputer)
{
    const ClipUploader plain(QUrl(QStringLiteral("http://format.example/v1/format")), session);
    std::optional<ClipUploader::SendResult> sent;
    plain.send(audio, {}, {}, {}, {}, [&](const ClipUploader::SendResult& result) { sent = result; });
    EXPECT_EQ(sent,
              ClipUploader::SendResult(UploadError::network(QStringLiteral(
                  "refusing to send audio over an unencrypted connection to http://format.example (use https://)"))));
}

TEST_F(ClipUploaderTest, UploadsExactlyTheSixMembersAnonymously)
{
    EXPECT_EQ(sendAnswered(HttpResponse::json(201, R"({"code":"AB12-cd"})")),
              ClipUploader::SendResult(QStringLiteral("AB12-cd")));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    const HttpRequest& request = requests[0];
    EXPECT_EQ(request.target, "/v1/clips") << "only the endpoint's origin travels";
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_FALSE(request.hasHeader("Authorization")) << "uploads are anonymous";
    EXPECT_EQ(QJsonDocument::fromJson(request.body).object(),
              (QJsonObject{{"audio", QString::fromLatin1(audio.toBase64())},
                           {"heard", "salam donya"},
                           {"said", "سلام دنیا"},
                           {"language", "fa-IR"},
                           {"consent", "2026-10-16"},
                           {"app_version", "1.2 (34)"}}));
}

TEST_F(ClipUploaderTest, ClassifiesFailedUploads)
{
    const UploadError generic = UploadError::refused(QStringLiteral("error"));
    const std::pair<HttpResponse, UploadError> cases[] = {
        {HttpResponse::json(201, "{}"), generic},
        {HttpResponse::json(201, R"({"code":""})"), generic},  // an empty code is no code
        {HttpResponse::json(201, R"({"code":7,"error":"odd"})"), UploadError::refused(QStringLiteral("odd"))},
        {HttpResponse::json(200, R"({"code":"AB12"})"), generic},  // only 201 succeeds
        {HttpResponse::json(400, R"({"error":"consent_required"})"),
         UploadError::refused(QStringLiteral("consent_required"))},
        {HttpResponse::json(429, R"({"error":"too_long"})"), UploadError::rateLimited()},
        {HttpResponse::json(503, R"({"error":"too_long"})"), UploadError::unavailable()},
        {HttpResponse::text(413, "<html>too big</html>", "text/html"), generic},
    };
    for (const auto& [response, error] : cases)
        EXPECT_EQ(sendAnswered(response), ClipUploader::SendResult(error))
            << response.status << ' ' << response.body.constData();
}

TEST_F(ClipUploaderTest, AConnectionLostAfterTheRequestWentOutIsNotSentAgain)
{
    HttpResponse silent;
    silent.closeWithoutAnswer = true;
    const auto sent = sendAnswered(silent);
    ASSERT_TRUE(std::holds_alternative<UploadError>(sent));
    EXPECT_EQ(std::get<UploadError>(sent).kind(), UploadError::Kind::network);
    EXPECT_EQ(server.requests().size(), 1) << "a shared clip is stored once";

    server.clearRequests();
    const auto removed = removeAnswered(silent);
    ASSERT_TRUE(removed.has_value());
    EXPECT_EQ(removed->kind(), UploadError::Kind::network);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(ClipUploaderTest, WithdrawsByCode)
{
    EXPECT_EQ(removeAnswered(HttpResponse::text(204, {})), std::nullopt);
    EXPECT_EQ(removeAnswered(HttpResponse::json(404, R"({"error":"not_found"})")), std::nullopt) << "already gone";
    EXPECT_EQ(removeAnswered(HttpResponse::json(200, "{}")), UploadError::refused(QStringLiteral("error")));
    EXPECT_EQ(removeAnswered(HttpResponse::json(503, "{}")), UploadError::unavailable());
    EXPECT_EQ(removeAnswered(HttpResponse::json(403, R"({"error":"forbidden"})")),
              UploadError::refused(QStringLiteral("forbidden")));

    const auto requests = server.requests();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests[0].target, "/v1/clips/c1");
    EXPECT_FALSE(requests[0].hasHeader("Authorization"));
}

TEST_F(ClipUploaderTest, ACodeCannotAddressAnotherResource)
{
    server.route("DELETE", "/v1/clips/a%2F..%2Fb%3Fx%3D1%23y%20z",
                 [](const HttpRequest&) { return HttpResponse::text(204, {}); });
    EXPECT_EQ(remove(QStringLiteral("a/../b?x=1#y z")), std::nullopt);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].target, "/v1/clips/a%2F..%2Fb%3Fx%3D1%23y%20z");

    server.clearRequests();
    EXPECT_EQ(remove(QString()), std::nullopt) << "no code, no shared clip";
    EXPECT_EQ(remove(QStringLiteral("..")), std::nullopt);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ClipUploaderTest, AnEndlessAnswerIsTooLongAStalledOneStalledATricklingOneANetworkFailure)
{
    const auto network = [](const char* message) { return UploadError::network(QString::fromLatin1(message)); };
    const auto told = [](const auto& result) {
        const UploadError* error = std::get_if<UploadError>(&result);
        return error ? error->description() : QStringLiteral("a code");
    };
    const QString tooLong = QStringLiteral("The server\u2019s answer was too long.");
    EXPECT_EQ(told(sendAnswered(HttpResponse::endlessAfter(201, R"({"code":")"))), tooLong);
    EXPECT_EQ(removeAnswered(HttpResponse::endlessAfter(200, {})).value_or(network("none")).description(), tooLong);

    const ReplyBounds quick{ClipUploader::uploadBounds.maxBytes, std::chrono::seconds(1),
                            std::chrono::milliseconds(300)};
    const ClipUploader impatient(server.url(), session, quick, quick);
    server.route("POST", "/v1/clips",
                 [](const HttpRequest&) { return HttpResponse::trickled(201, R"({"code":"c1"})"); });
    server.route("DELETE", "/v1/clips/c1", [](const HttpRequest&) { return HttpResponse::trickled(200, "{}"); });
    std::optional<ClipUploader::SendResult> sent;
    std::optional<ClipUploader::DeleteResult> removed;
    impatient.send(audio, {}, {}, {}, {}, [&](const ClipUploader::SendResult& result) { sent = result; });
    impatient.remove(QStringLiteral("c1"), [&](const ClipUploader::DeleteResult& result) { removed = result; });
    ASSERT_TRUE(waitUntil([&] { return sent && removed; }));
    EXPECT_EQ(*sent, ClipUploader::SendResult(network("the server took too long")));
    EXPECT_EQ(*removed, network("the server took too long"));

    // Answers that start and then go quiet: the transfer says it stalled, not that there was no
    // connection.
    HttpResponse quiet = HttpResponse::json(201, R"({"code":"c1"})");
    quiet.stallAfterBytes = 2;
    server.route("POST", "/v1/clips", [quiet](const HttpRequest&) { return quiet; });
    server.route("DELETE", "/v1/clips/c1", [quiet](const HttpRequest&) { return quiet; });
    const ReplyBounds idle{ClipUploader::uploadBounds.maxBytes, std::chrono::milliseconds(200),
                           std::chrono::seconds(30)};
    const ClipUploader waiting(server.url(), session, idle, idle);
    sent.reset();
    removed.reset();
    waiting.send(audio, {}, {}, {}, {}, [&](const ClipUploader::SendResult& result) { sent = result; });
    waiting.remove(QStringLiteral("c1"), [&](const ClipUploader::DeleteResult& result) { removed = result; });
    ASSERT_TRUE(waitUntil([&] { return sent && removed; }));
    EXPECT_EQ(told(*sent), "The transfer stalled. Please try again.");
    EXPECT_EQ(removed->value_or(network("none")).description(), "The transfer stalled. Please try again.");
}
