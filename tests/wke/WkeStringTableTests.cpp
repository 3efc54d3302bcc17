// litehtml's table of names (tags, properties, classes, ids), shared by every page of the process
// while pages are built on the library's worker: a name's text stays where it is while another
// thread adds names, and the table stops growing at its cap.
#include "WkeContainerKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

bool IsRed(const litehtml::element::ptr& element)
{
    const litehtml::web_color colour = element->css().get_color();
    return colour.red == 0xFF && colour.green == 0 && colour.blue == 0;
}

} // namespace

TEST(WkeStringTable, ANamesTextStaysWhereItIsWhileAnotherThreadAddsNames)
{
    std::vector<litehtml::string_id> ids;
    std::vector<const std::string*> places;
    for (int i = 0; i < 64; ++i) {
        ids.push_back(litehtml::_id("kept-" + std::to_string(i)));
        places.push_back(&litehtml::_s(ids.back()));
    }
    std::atomic<bool> done { false };
    std::thread adder([&] {
        for (int i = 0; i < 20000; ++i)
            litehtml::_id("added-" + std::to_string(i));
        done = true;
    });
    size_t moved = 0;
    for (int round = 0; round < 100000 && !done; ++round)
        for (size_t i = 0; i < ids.size(); ++i)
            moved += &litehtml::_s(ids[i]) != places[i] ? 1 : 0;
    adder.join();
    EXPECT_EQ(moved, 0u) << "a name's text moved while names were added";
    for (size_t i = 0; i < ids.size(); ++i) {
        ASSERT_EQ(&litehtml::_s(ids[i]), places[i]) << "the text of name " << i << " moved";
        EXPECT_EQ(*places[i], "kept-" + std::to_string(i));
    }
}

TEST(WkeStringTable, ANamePastTheCapIsMatchedByNothing)
{
    // A name too long for the table is never one the table has.
    const std::string longName(300, 'x');
    EXPECT_NE(litehtml::_id(longName), litehtml::_id(longName));
    EXPECT_EQ(litehtml::_s(litehtml::_id(longName)), "");

    const litehtml::string_id early = litehtml::_id("early");
    int added = 0;
    const int kBound = 2000000;
    for (; added < kBound; ++added) {
        const std::string name = "filler-" + std::to_string(added);
        if (litehtml::_s(litehtml::_id(name)) != name)
            break;
    }
    ASSERT_LT(added, kBound) << "the table grows without bound";
    // Past the cap a name is not kept: the same name twice is two names, and neither is itself.
    EXPECT_NE(litehtml::_id("late"), litehtml::_id("late"));
    EXPECT_EQ(litehtml::_id("early"), early) << "a name kept before the cap was lost";

    WkeContainerKit::PageHost host;
    CGdiFontCache fonts;
    CGdiContainer container(&host, fonts);
    container.SetClientSize(400, 300);
    litehtml::document::ptr document = litehtml::document::createFromString(
        "<style>.early{color:#ff0000} .late{color:#ff0000} #lateid{color:#ff0000} p[latename]{color:#ff0000}</style>"
        "<p class=\"early\">a</p><p class=\"late\">b</p><p id=\"lateid\">c</p><p latename>d</p>", &container,
        CGdiContainer::MasterCss());
    document->render(400);
    const litehtml::elements_list paragraphs = document->root()->select_all("p");
    ASSERT_EQ(paragraphs.size(), 4u);
    auto paragraph = paragraphs.begin();
    EXPECT_TRUE(IsRed(*paragraph++)) << "a class kept before the cap is not matched";
    EXPECT_FALSE(IsRed(*paragraph++)) << "a class past the cap is matched";
    EXPECT_FALSE(IsRed(*paragraph++)) << "an id past the cap is matched";
    EXPECT_FALSE(IsRed(*paragraph++)) << "an attribute past the cap is matched";
}
