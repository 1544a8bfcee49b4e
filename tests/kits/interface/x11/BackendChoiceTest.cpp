// Which display the kit talks to when the X server named in DISPLAY is not there: it says so, and
// the headless screen stands in, so that a program can refuse to start.
#include <Screen.h>
#include <backend/DisplayBackend.h>

#include <gtest/gtest.h>

#include <cstring>

TEST(BackendChoice, AMissingXServerIsReported)
{
	ASSERT_STREQ(getenv("QUERNIX_BACKEND"), "x11");
	EXPECT_TRUE(BPrivate::DisplayBackend::Failed());
	EXPECT_STREQ(BPrivate::DisplayBackend::Default()->Name(), "headless");
	EXPECT_TRUE(BScreen().Frame().IsValid());
}
