#pragma once
// The constraints between refinable parameters (dialog 129): the groups of
// codes that share a parameter number, shown as relations with their
// members and factors in one tree per kind of code (global, atomic,
// profile, propagation vectors), and the operations that make a relation,
// add a member, change a factor and delete a member or relation.  The
// operations change the codes of the model at once.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "editor/dialogs/refinement_codes.h"
#include "editor/editor_state.h"

namespace editor::dialogs {

inline constexpr int Constraints_Dialog_Id = 129;
inline constexpr int Parameter_Dialog_Id = 246;
inline constexpr int Max_Relation_Members = 50;
inline constexpr int Max_Relations = 999;  // member items are numbered 1000 r + j

namespace constraints {
// The relations of a tab are a tree; the operations change the model's
// codes at once (no field holds a model place).
enum Field : int {
  Tabs = 1443,
  Page_Global = 279,
  Page_Atomic = 285,
  Page_Profile = 284,
  Page_Vectors = 281,
  Tree_Global = 1446,
  Tree_Atomic = 1448,
  Tree_Profile = 1447,
  Tree_Vectors = 1445,
  Button_New = 1449,
  Button_Add = 1454,
  Button_Delete = 1455,
  Button_Modify = 1453,
  List_Names = 1046,
  Field_Factor = 1444,
};

}  // namespace constraints

struct Constraint_Relation {
  int id = 0;
  std::string root;                  // 50 characters
  std::vector<int> member_ids;       // 1000 id + j
  std::vector<std::string> members;  // 50 characters each
};

// The relation texts: a name in columns 1-20 and "Factor:" with the factor
// in (f12.4) from column 30 (a relation) or 28 (a member).
std::string Relation_Text(std::string_view name, float factor, bool member, bool with_blank = false);

// Renumbers the codes of the model: the -k vectors halved, the symmetry
// constraints, the codewords decoded and encoded again; with names, the
// names of the parameters are built (those they had before go to
// `names_before`, by parameter number from 1).  The result is the highest
// parameter number the codes then carry.
int Refresh_Parameter_Numbers(Editor& ed, bool names, std::vector<std::string>* names_before = nullptr);
// The names the dialogs built for their lists give way again to those the
// parameters had (the names the control file gives its limits, x_Pb kept as
// x_Pb): each name of `names_before` that is not blank is put back.
void Restore_Parameter_Names(Editor& ed, const std::vector<std::string>& names_before);

// The relations of one kind: every parameter number that a code of the kind
// carries and that two or more codes of the model share.
std::vector<Constraint_Relation> Build_Constraint_Relations(Editor& ed, Code_Kind kind);

void Constraints_Dialog(Editor& ed);

// Declares the dialog resources of this file (each dialog declares them
// itself when it first opens).
void Define_Constraints_Dialogs();

}  // namespace editor::dialogs
