// The client's services are made once and shared; the password change goes through it.

#include "ziv_fixture.h"

namespace {

using cloud_services_test::ZivFixture;

TEST_F(ZivFixture, EachServiceIsMadeOnceAndShared)
{
    EXPECT_EQ(&client->getAssetService(), &client->getAssetService());
    EXPECT_EQ(&client->getAttributeService(), &client->getAttributeService());
    EXPECT_EQ(&client->getZivService(), &client->getZivService());
    EXPECT_EQ(&client->getWorkorderService(), &client->getWorkorderService());

    // A shared service sends through this client: one request, with its token.
    cloud.http().clearRequests();
    (void)support::await(client->getUserService().getUser());
    EXPECT_FALSE(onlyRequest().header("X-Authorization").isEmpty());
}

TEST_F(ZivFixture, PasswordChangeThroughTheClient)
{
    cloud.serveZiv(QStringLiteral("ZivAuthUser__qev_changeMyPassword"), support::FakeCloud::zivOk(client::Json()));
    support::await(client->changePassword(QStringLiteral("old pass"), QStringLiteral("new pass")));
    const client::Json posted = onlyCall(QStringLiteral("ZivAuthUser__qev_changeMyPassword"));
    EXPECT_EQ(posted, (client::Json{{"data", {{"oldPassword", "old pass"}, {"newPassword", "new pass"}}}}));
}

}  // namespace
