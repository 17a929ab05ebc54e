#include "base/keychain_secure_store.h"
#include "cloud/http_utils.h"
#include "cloud/secure_token_storage.h"

#include "support/await.h"
#include "support/fake_secure_store.h"
#include "support/log_capture.h"
#include "support/temp_roots.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace {

using support::await;

class TokenStorage : public testing::Test {
protected:
    support::FakeSecureStore secure;
    support::TempPreferences prefs;
    cloud::SecureTokenStorage storage{secure, *prefs.store};
};

TEST_F(TokenStorage, PlainValueFromAnEarlierRunIsMovedIntoTheSecureStore)
{
    ASSERT_TRUE(prefs.store->setString(QStringLiteral("tb_client.jwt_token"), QStringLiteral("old")));
    EXPECT_EQ(await(storage.getItem(QStringLiteral("jwt_token"))), QStringLiteral("old"));
    EXPECT_EQ(secure.values.value(QStringLiteral("tb_client.jwt_token")), QStringLiteral("old"));
    EXPECT_FALSE(prefs.store->contains(QStringLiteral("tb_client.jwt_token")));
    client::PreferenceStore reread(prefs.filePath());
    EXPECT_FALSE(reread.contains(QStringLiteral("tb_client.jwt_token")));
}

TEST_F(TokenStorage, StalePlainCopyBesideTheSecureValueIsDeleted)
{
    secure.values.insert(QStringLiteral("tb_client.jwt_token"), QStringLiteral("current"));
    ASSERT_TRUE(prefs.store->setString(QStringLiteral("tb_client.jwt_token"), QStringLiteral("stale")));
    EXPECT_EQ(await(storage.getItem(QStringLiteral("jwt_token"))), QStringLiteral("current"));
    EXPECT_FALSE(client::PreferenceStore(prefs.filePath()).contains(QStringLiteral("tb_client.jwt_token")));
}

TEST_F(TokenStorage, WritesAndDeletesNeverLeaveAPlainCopy)
{
    ASSERT_TRUE(prefs.store->setString(QStringLiteral("tb_client.refresh_token"), QStringLiteral("old")));
    await(storage.setItem(QStringLiteral("refresh_token"), QStringLiteral("new")));
    EXPECT_EQ(secure.values.value(QStringLiteral("tb_client.refresh_token")), QStringLiteral("new"));
    EXPECT_FALSE(prefs.store->contains(QStringLiteral("tb_client.refresh_token")));
    await(storage.deleteItem(QStringLiteral("refresh_token")));
    EXPECT_TRUE(secure.values.isEmpty());
    EXPECT_EQ(await(storage.getItem(QStringLiteral("refresh_token"))), std::nullopt);
}

TEST_F(TokenStorage, FailedWriteIsRaised)
{
    secure.failWrites = true;
    EXPECT_ANY_THROW(await(storage.setItem(QStringLiteral("jwt_token"), QStringLiteral("t"))));
    EXPECT_ANY_THROW(await(storage.deleteItem(QStringLiteral("jwt_token"))));
}

// Works with or without a system keychain: without one it keeps values in memory
// and says so once.
TEST(KeychainSecureStore, RoundTrip)
{
    support::LogCapture log;
    client::KeychainSecureStore store(QStringLiteral("QuorvaneTest-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString key = QStringLiteral("tb_client.jwt_token");
    EXPECT_EQ(await(store.read(key)), std::nullopt);
    EXPECT_TRUE(await(store.write(key, QStringLiteral("v1"))));
    EXPECT_TRUE(await(store.write(key, QStringLiteral("v2"))));
    EXPECT_EQ(await(store.read(key)), QStringLiteral("v2"));
    EXPECT_TRUE(await(store.remove(key)));
    EXPECT_EQ(await(store.read(key)), std::nullopt);
    EXPECT_TRUE(await(store.remove(key)));
    EXPECT_EQ(log.texts().filter(QStringLiteral("No system keychain")).size(), store.inMemory() ? 1 : 0);
    EXPECT_FALSE(log.contains(QStringLiteral("v2")));
}

TEST(HttpUtils, NotFoundBecomesNoResultOtherFailuresStay)
{
    const auto failWith = [](cloud::ThingsBoardErrorCode code) {
        return [code](cloud::RequestConfig config) -> QCoro::Task<std::optional<int>> {
            EXPECT_TRUE(config.ignoreErrors);
            throw cloud::ThingsboardError(QStringLiteral("x"), code);
            co_return 1;
        };
    };
    EXPECT_EQ(await(cloud::nullIfNotFound<int>(failWith(cloud::ThingsBoardErrorCode::itemNotFound))), std::nullopt);
    EXPECT_THROW(await(cloud::nullIfNotFound<int>(failWith(cloud::ThingsBoardErrorCode::general))),
                 cloud::ThingsboardError);
    const auto reply = [](int status) {
        return [status](cloud::RequestConfig) -> QCoro::Task<cloud::HttpReply> {
            cloud::HttpReply r;
            r.status = status;
            co_return r;
        };
    };
    EXPECT_TRUE(await(cloud::isSuccessful(reply(204))));
    EXPECT_FALSE(await(cloud::isSuccessful(reply(0))));
    EXPECT_FALSE(await(cloud::isSuccessful([](cloud::RequestConfig) -> QCoro::Task<cloud::HttpReply> {
        throw cloud::ThingsboardError();
        co_return cloud::HttpReply();
    })));
}

}  // namespace
