/*
 * Checks message boxes with no display: the answer comes from a script if one is set, otherwise
 * from the default button. The script, the quiet switch and the history outlive a single call, so
 * the fixture resets them before and after a test. With KESTO_VIDEO set to null, caption and text
 * go to standard error.
 */
#include "platform/msgbox.h"

#include "testutil.h"

#include <gtest/gtest.h>

namespace {

struct MsgBoxTest : ::testing::Test {
    testutil::ScopedEnv video{"KESTO_VIDEO", "null"};
    void SetUp() override { plat::msgbox_reset(); }
    void TearDown() override { plat::msgbox_reset(); }
};

TEST_F(MsgBoxTest, HeadlessAnswersTheDefaultButtonAndWritesToStandardError)
{
    struct Case {
        unsigned type;
        int answer;
    } cases[] = {
        {plat::MB_OK, plat::IDOK},
        {plat::MB_OKCANCEL, plat::IDOK},
        {plat::MB_OKCANCEL | plat::MB_DEFBUTTON2, plat::IDCANCEL},
        {plat::MB_YESNO | plat::MB_ICONQUESTION, plat::IDYES},
        {plat::MB_YESNOCANCEL | plat::MB_DEFBUTTON3, plat::IDCANCEL},
        {plat::MB_ABORTRETRYIGNORE | plat::MB_DEFBUTTON2, plat::IDRETRY},
        {plat::MB_RETRYCANCEL | plat::MB_DEFBUTTON3, plat::IDRETRY},   // no third button
    };
    // The flag picks a button by position: MB_YESNOCANCEL with MB_DEFBUTTON3 gives IDCANCEL.
    // MB_RETRYCANCEL has two buttons, so position three falls back to the first, IDRETRY.
    for (const Case& c : cases)
        EXPECT_EQ(plat::messagebox("text", "caption", c.type), c.answer) << c.type;

    testing::internal::CaptureStderr();
    plat::messagebox("Please set your desktop to 256 colours or higher.", "Cannot run Kesto", plat::MB_OK);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Cannot run Kesto"), std::string::npos);
    EXPECT_NE(err.find("Please set your desktop to 256 colours or higher."), std::string::npos);
}

TEST_F(MsgBoxTest, ScriptedAnswersComeInOrderThenTheDefault)
{
    plat::msgbox_quiet(true);
    // An answer is used up even when the box lacks that button: t2 takes IDNO and falls back to
    // IDOK, which leaves IDYES for t3. By t4 the script is empty, so its second button, IDNO,
    // answers.
    plat::msgbox_script({plat::IDCANCEL, plat::IDNO, plat::IDYES});
    EXPECT_EQ(plat::messagebox("t1", "Abort message:", plat::MB_OKCANCEL), plat::IDCANCEL);
    EXPECT_EQ(plat::messagebox("t2", "c", plat::MB_OKCANCEL), plat::IDOK);   // IDNO not offered
    EXPECT_EQ(plat::messagebox("t3", "c", plat::MB_YESNO | plat::MB_DEFBUTTON2), plat::IDYES);
    EXPECT_EQ(plat::messagebox("t4", "c", plat::MB_YESNO | plat::MB_DEFBUTTON2), plat::IDNO);

    auto h = plat::msgbox_history();
    ASSERT_EQ(h.size(), 4u);
    EXPECT_EQ(h[0].caption, "Abort message:");
    EXPECT_EQ(h[0].text, "t1");
    EXPECT_EQ(h[3].answer, plat::IDNO);
}

} // namespace
