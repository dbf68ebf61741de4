// The one reading of a web address's scheme and server, which the list check and the camera
// check share.
#include "core/web_address.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lomtrak {
namespace {

TEST(SchemeOfTest, ReadsTheSchemeAndLeavesDrivesAlone) {
    const std::vector<std::pair<std::string_view, std::string_view>> cases = {
        {"http://cam/a.jpg", "http"},
        {"HTTPS://cam", "HTTPS"},
        {"svn+ssh://x", "svn+ssh"},
        {"file:///tmp/a", "file"},
        {"about:blank", "about"},
        {"C:\\kamery\\a.jpg", ""},
        {"c:/a", ""},
        {"1http://x", ""},
        {"ht tp://x", ""},
        {"/home/a.jpg", ""},
        {"", ""},
        {":x", ""},
    };
    for (const auto& [text, scheme] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(SchemeOf(text), scheme);
    }
}

struct AuthorityCase {
    const char* name;
    std::string_view address;
    bool hasAuthority;
    std::optional<std::string_view> userInfo;
    std::string_view host;
};

void PrintTo(const AuthorityCase& c, std::ostream* os) { *os << c.name; }

class AuthorityOfTest : public testing::TestWithParam<AuthorityCase> {};

TEST_P(AuthorityOfTest, FindsUserAndServer) {
    const AuthorityCase& c = GetParam();
    const std::optional<WebAuthority> authority = AuthorityOf(c.address);
    EXPECT_EQ(HostOf(c.address), c.host);
    ASSERT_EQ(authority.has_value(), c.hasAuthority);
    if (!authority) return;
    EXPECT_EQ(authority->userInfo, c.userInfo);
    EXPECT_EQ(authority->host, c.host);
}

constexpr std::optional<std::string_view> kNoUser;

INSTANTIATE_TEST_SUITE_P(
    Addresses, AuthorityOfTest,
    testing::Values(
        AuthorityCase{"Plain", "http://cam.example/a.jpg", true, kNoUser, "cam.example"},
        AuthorityCase{"NothingAfterServer", "https://cam", true, kNoUser, "cam"},
        AuthorityCase{"Port", "http://cam:8080/a", true, kNoUser, "cam"},
        AuthorityCase{"User", "http://admin@cam/a", true, "admin", "cam"},
        AuthorityCase{"UserAndPassword", "http://admin:se:cret@cam:81/a", true, "admin:se:cret",
                      "cam"},
        AuthorityCase{"AtSignInPassword", "http://u:p@ss@cam/", true, "u:p@ss", "cam"},
        AuthorityCase{"EmptyUser", "http://@cam/", true, "", "cam"},
        AuthorityCase{"Ipv6", "http://[::1]/a", true, kNoUser, "::1"},
        AuthorityCase{"Ipv6PortAndUser", "http://u:p@[fe80::1]:8080/a", true, "u:p", "fe80::1"},
        AuthorityCase{"Ipv6Unclosed", "http://[::1/a", true, kNoUser, "::1"},
        AuthorityCase{"EmptyBrackets", "http://[]/a", true, kNoUser, ""},
        AuthorityCase{"NoServer", "http:///a", true, kNoUser, ""},
        AuthorityCase{"OnlyPort", "https://user@:80/x", true, "user", ""},
        AuthorityCase{"Empty", "http://", true, kNoUser, ""},
        AuthorityCase{"QueryEndsIt", "http://cam?u@x", true, kNoUser, "cam"},
        AuthorityCase{"FragmentEndsIt", "http://cam#u@x", true, kNoUser, "cam"},
        // A backslash typed for a slash ends the server, but not the user part, as QUrl reads
        // it: a password before it is still a password.
        AuthorityCase{"BackslashAfterServer", "http://cam\\a.jpg", true, kNoUser, "cam"},
        AuthorityCase{"BackslashInPassword", "http://u:p\\w@cam/", true, "u:p\\w", "cam"},
        AuthorityCase{"BackslashFirst", "http://\\\\server\\a", true, kNoUser, ""},
        AuthorityCase{"SchemeInCapitals", "FTP://Server/pub", true, kNoUser, "Server"},
        AuthorityCase{"OneSlash", "http:/cam.jpg", false, kNoUser, ""},
        AuthorityCase{"Backslashes", "http:\\\\server\\cam.jpg", false, kNoUser, ""},
        AuthorityCase{"SlashesLater", "http:x://cam/", false, kNoUser, ""},
        AuthorityCase{"NoScheme", "//cam/a.jpg", false, kNoUser, ""},
        AuthorityCase{"Drive", "C://a", false, kNoUser, ""}),
    [](const testing::TestParamInfo<AuthorityCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lomtrak
