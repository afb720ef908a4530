// The split of a relation field element's name into the synonym the derivation
// walk links and the role written behind it in braces.
#include <gtest/gtest.h>

#include <string>

#include "loader/r83rlnwk.h"

namespace {

struct SplitCase {
    const char* name;
    const char* synonym;
    const char* role;
};

TEST(ElementNames, SplitIntoSynonymAndRole) {
    const SplitCase cases[] = {
        {"CUSTNO", "CUSTNO", ""},
        {"CUSTNO_{BILLING}", "CUSTNO", "BILLING"},
        // Underscores before the brace and at both ends of the role go.
        {"CUSTNO__{_BILLING_}", "CUSTNO", "BILLING"},
        {"PRODUCT{PART}", "PRODUCT", "PART"},
        // The last character is dropped whatever it is; an empty role stays empty.
        {"CUSTNO{BILLING", "CUSTNO", "BILLIN"},
        {"CUSTNO_{}", "CUSTNO", ""},
        {"CUSTNO{", "CUSTNO", ""},
        // Only the first brace splits.
        {"A{B{C}}", "A", "B{C}"},
        // A name that begins with the brace, or with underscores before it,
        // names no synonym.
        {"{ROLE_ONLY}", "", "ROLE_ONLY"},
        {"__{ROLE}", "", "ROLE"},
    };
    for (const SplitCase& c : cases) {
        RelationName synonym("stale"), role("stale");
        DL_SPLITROLE(RelationName(c.name), synonym, role);
        EXPECT_EQ(synonym.str(), c.synonym) << c.name;
        EXPECT_EQ(role.str(), c.role) << c.name;
    }
}

}  // namespace
