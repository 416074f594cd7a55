// A phrase says the same English as the texts it replaced, however its pieces are nested, and
// never reads a piece as a pattern.
#include <gtest/gtest.h>

#include "common/Phrase.h"

namespace ostra {
namespace {

TEST(Phrase, FillsEachPlaceOnceByItsNumber) {
    const struct {
        const char* pattern;
        std::vector<std::string> pieces;
        const char* filled;
    } cases[] = {
        {"%1 of %2", {"a", "b"}, "a of b"},
        {"%2 before %1", {"a", "b"}, "b before a"},    // a translation may reorder places
        {"%1 and %1", {"x"}, "x and x"},               // a place may stand twice
        {"%1", {"%2 stays"}, "%2 stays"},              // a piece is never a pattern
        {"%1 and %3", {"a"}, "a and %3"},              // a place with no piece stays
        {"100% sure, %1%", {"50"}, "100% sure, 50%"},  // a lone % stays
        {"no places", {"unused"}, "no places"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FillPlaces(c.pattern, c.pieces), c.filled) << c.pattern;
    }
}

TEST(Phrase, EnglishOfNestedPiecesAndNumbers) {
    const Phrase size = Say("test", "%1 GB").With("7.4");
    const Phrase said = Say("test", "The card of %1 holds %2 files at %3.")
                            .With(size, 12, Phrase::Verbatim("/media/u/%1 card/"));
    EXPECT_EQ(said.English(), "The card of 7.4 GB holds 12 files at /media/u/%1 card/.");
    EXPECT_TRUE(said.IsTranslated());
    EXPECT_FALSE(Phrase::Verbatim("E:\\").IsTranslated());
    EXPECT_FALSE(Phrase::Untranslated("%1 (%2)").IsTranslated());
    EXPECT_TRUE(Phrase().Empty());
    EXPECT_EQ(Phrase().English(), "");
    // Equal when they would say the same in every language.
    EXPECT_EQ(said, Say("test", "The card of %1 holds %2 files at %3.")
                        .With(size, "12", Phrase::Verbatim("/media/u/%1 card/")));
    EXPECT_FALSE(
        said ==
        Say("test", "The card of %1 holds %2 files at %3.").With(size, "12", "/media/u/%1 card/"));
}

}  // namespace
}  // namespace ostra
