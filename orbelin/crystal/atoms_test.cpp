/*
 * Exercises atom records, atom lists, their binary form, cell-atom sets and label-pair keys.
 * sample_atom supplies records with distinctive values, which the clearing, copying and round-trip
 * tests then look for or expect to be gone. The binary tests write a list to a string, check or
 * alter bytes at known offsets and read it back, so they pin the byte layout as well as the
 * values. The conversion test shares the global Atoms_Error with the code it calls and clears it
 * with Init_Err_Atoms before looking for a new error.
 */
#include "orbelin/crystal/atoms.h"

#include <gtest/gtest.h>

#include <sstream>

namespace orbelin::crystal {
namespace {

// Label, Active, Int_Tag and X[0] depend on k, so records that change places show up in a
// comparison. Odd k gives an inactive atom, even k an active one; k = 2 yields "Fe2", Int_Tag 14
// and X[0] = 0.25.
Atom_Record sample_atom(int k) {
  Atom_Record a;
  a.Label = "Fe" + std::to_string(k);
  a.Chem_Symbol = "Fe";
  a.Sfac_Symbol = "FE3+";
  a.Wyckoff_Letter = 'b';
  a.Active = k % 2 == 0;
  a.Int_Tag = 7 * k;
  a.Mult = 4;
  a.X = {0.125f * k, -0.5f, 1.25f};
  a.X_Sigma = {1e-4f, 2e-4f, 3e-4f};
  a.X_Mult = {1, 0.5f, -1};
  a.X_Code = {11, 12, -13};
  a.Occ = 0.75f;
  a.Occ_Code = 3;
  a.Biso = 0.6f;
  a.Biso_Sigma = 0.01f;
  a.Tensor_Kind = "u_ij";
  a.Thermal_Kind = "aniso";
  a.Aniso = {0.01f, 0.02f, 0.03f, 0.001f, -0.002f, 0.003f};
  a.Aniso_Code = {1, 2, 3, 4, 5, 6};
  a.U_Equiv = 0.02f;
  a.Charge = 3;
  a.Moment = 4.5f;
  a.Int_Vars = {1, -2, 3, -4, 5};
  a.Aux_Int = -99;
  a.Free_Vars[9] = 1.5f;
  a.Info = "an atom with a forty-character info text";
  return a;
}

TEST(AtomRecord, ClearedValues) {
  // Atom 1 is inactive, so the check below that Active is true can pass only if the clearing sets
  // it.
  Atom_Record a = sample_atom(1);
  Clear_Atom_Record(a);
  EXPECT_EQ(a.Label, "");
  EXPECT_EQ(a.Wyckoff_Letter, '.');
  EXPECT_TRUE(a.Active);
  EXPECT_EQ(a.Mult, 1);
  EXPECT_EQ(a.Tensor_Kind, "none");
  EXPECT_EQ(a.Thermal_Kind, "isotr");
  EXPECT_EQ(a.Info, "None");
  EXPECT_EQ(a.Occ, 0.0f);
  EXPECT_EQ(a.Aniso, Tensor6{});
}

TEST(AtomList, CountFollowsTheRecordsHeld) {
  Atom_List list;
  // Starts true so that the false expected below has to come from the call.
  bool failed = true;
  Allocate_Atom_List(5, list, &failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(list.Count, 5);
  ASSERT_EQ(list.Atoms.size(), 5u);
  EXPECT_EQ(list.Atoms[4].Info, "None");
  Release_Atom_List(list);
  EXPECT_EQ(list.Count, 0);
  EXPECT_TRUE(list.Atoms.empty());
  Allocate_Atom_List(-3, list);
  EXPECT_EQ(list.Count, 0);
  EXPECT_TRUE(list.Atoms.empty());

  Atom_List src, dst;
  Allocate_Atom_List(2, src);
  src.Atoms[1] = sample_atom(2);
  // The target starts longer than the source, so the copy has to shrink it from 7 records to 2.
  Allocate_Atom_List(7, dst);
  Copy_Atom_List(src, dst);
  EXPECT_EQ(dst.Count, 2);
  EXPECT_EQ(dst.Atoms, src.Atoms);
  Copy_Atom_List(Atom_List{}, dst);
  EXPECT_EQ(dst.Count, 0);
  EXPECT_TRUE(dst.Atoms.empty());
}

TEST(AtomList, UEquivOfEveryAtom) {
  Cell_Type cell;
  Build_Crystal_Cell({4, 5, 6}, {90, 90, 90}, cell);
  Atom_List list;
  Allocate_Atom_List(2, list);
  list.Atoms[0].Aniso = {0.03f, 0.03f, 0.03f, 0, 0, 0};
  list.Atoms[1].Aniso = {0.01f, 0.02f, 0.06f, 0, 0, 0};  // kinds say isotropic: still set
  Set_U_Equiv_Of_List(cell, list);
  EXPECT_NEAR(list.Atoms[0].U_Equiv, 0.03f, 1e-7);
  // The cell axes are at right angles, so the result is the plain mean of the first three terms:
  // (0.01 + 0.02 + 0.06) / 3 = 0.03.
  EXPECT_NEAR(list.Atoms[1].U_Equiv, 0.03f, 1e-7);
}

TEST(AtomListBin, RoundTrip) {
  Atom_List list;
  Allocate_Atom_List(3, list);
  for (int i = 0; i < 3; ++i) list.Atoms[i] = sample_atom(i + 1);
  std::ostringstream out;
  Write_Atom_List_Bin(list, out);
  const std::string bytes = out.str();
  // A 4-byte count and three records of 339 bytes: 4 + 3 * 339 = 1021.
  ASSERT_EQ(bytes.size(), 1021u);
  // The explicit length is needed because the literal holds zero bytes, at which a plain C string
  // would end.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x03\x00\x00\x00", 4));
  EXPECT_EQ(bytes.substr(4, 22), "Fe1                 Fe");
  // Active of atom 1 is false (0), of atom 2 true (-1).
  EXPECT_EQ(bytes.substr(30, 4), std::string(4, '\0'));
  // Active lies 26 bytes into a record, so atom 2 has it at 4 + 339 + 26 = 369; -1 is four 0xff
  // bytes.
  EXPECT_EQ(bytes.substr(4 + 339 + 26, 4), std::string(4, '\xff'));

  Atom_List back;
  bool ok = false;
  std::istringstream in(bytes);
  Read_Atom_List_Bin(back, in, ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(back.Count, 3);
  for (int i = 0; i < 3; ++i) {
    Atom_Record expected = list.Atoms[i];
    expected.Wyckoff_Letter = '.';  // not carried by the binary form
    EXPECT_EQ(back.Atoms[i], expected) << "atom " << i + 1;
  }
}

TEST(AtomListBin, OddLogicalIsTrueAndZeroCountEmpties) {
  Atom_List one;
  Allocate_Atom_List(1, one);
  std::ostringstream out;
  Write_Atom_List_Bin(one, out);
  std::string bytes = out.str();
  bytes[30] = 3;  // Active = 3: odd, true
  // The upper three bytes are zeroed too, since the writer's -1 would leave them 0xff and the
  // value would not be 3.
  bytes[31] = bytes[32] = bytes[33] = 0;
  Atom_List back;
  bool ok = false;
  std::istringstream in(bytes);
  Read_Atom_List_Bin(back, in, ok);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(back.Atoms[0].Active);
  bytes[30] = 2;
  std::istringstream in2(bytes);
  Read_Atom_List_Bin(back, in2, ok);
  EXPECT_FALSE(back.Atoms[0].Active);

  // back still holds a record here, so a zero count must empty it and yet report success.
  std::istringstream zero(std::string(4, '\0'));
  Read_Atom_List_Bin(back, zero, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(back.Count, 0);
  EXPECT_TRUE(back.Atoms.empty());
}

TEST(AtomListBin, DamagedFilesAreRefused) {
  Atom_List list;
  Allocate_Atom_List(2, list);
  std::ostringstream out;
  Write_Atom_List_Bin(list, out);
  const std::string good = out.str();
  // Overwrites the leading count, low byte first, and leaves the records alone; n = 3 gives the
  // bytes 3, 0, 0, 0 in front of two records.
  auto with_count = [&good](std::uint32_t n) {
    std::string s = good;
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((n >> (8 * i)) & 0xff);
    return s;
  };
  const std::string damaged[] = {
      good.substr(0, 2),                 // no count
      good.substr(0, good.size() - 1),   // last record cut
      with_count(3),                     // more records than the file holds
      with_count(0x7fffffff),            // absurd count: nothing allocated
      with_count(0xffffffff),            // negative count
  };
  for (const std::string& bytes : damaged) {
    Atom_List back;
    // back starts with one record and ok with true, so a refusal must set ok itself and keep Count
    // in step with Atoms.
    Allocate_Atom_List(1, back);
    bool ok = true;
    std::istringstream in(bytes);
    Read_Atom_List_Bin(back, in, ok);
    EXPECT_FALSE(ok) << bytes.size() << " bytes";
    EXPECT_EQ(back.Count, static_cast<int>(back.Atoms.size()));
  }
  // A stream that cannot be sized: the records are read as they come.
  struct Unsized : std::streambuf {
    std::string data;
    std::size_t pos = 0;
    explicit Unsized(std::string d) : data(std::move(d)) {}
    // Peeks without moving on. to_int_type maps a 0xff data byte to 255, which keeps it distinct
    // from eof.
    int_type underflow() override {
      return pos < data.size() ? traits_type::to_int_type(data[pos]) : traits_type::eof();
    }
    // Takes the byte and advances. The buffer sets up no get area, so the inherited uflow would
    // have no pointer to move.
    int_type uflow() override {
      return pos < data.size() ? traits_type::to_int_type(data[pos++]) : traits_type::eof();
    }
  };
  Unsized buf(with_count(0x7fffffff));
  std::istream in(&buf);
  Atom_List back;
  bool ok = true;
  Read_Atom_List_Bin(back, in, ok);
  EXPECT_FALSE(ok);
  // Two whole records arrive before the data ends, yet the failed read must leave the list empty.
  EXPECT_EQ(back.Count, 0);
  Unsized fine(good);
  std::istream in2(&fine);
  Read_Atom_List_Bin(back, in2, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(back.Count, 2);
}

TEST(CellAtomSet, AllocationAndRelease) {
  Cell_Atom_Set set;
  Allocate_Cell_Atom_Set(2, 4, 3.3f, set);
  EXPECT_EQ(set.Count, 8);
  EXPECT_EQ(set.Max_Neighbours, 20);
  EXPECT_EQ(set.Capacity(), 8);
  // 8 positions with 20 neighbour places each make 160 entries; the second allocation needs 8 * 8
  // = 64.
  EXPECT_EQ(set.Neighbour_Trans.size(), 160u);
  EXPECT_EQ(set.Dist_Keys.size(), 160u);
  Allocate_Cell_Atom_Set(2, 4, 0.0f, set);
  EXPECT_EQ(set.Max_Neighbours, 8);
  EXPECT_EQ(set.Neighbour_Index.size(), 64u);  // sized anew, not kept
  Release_Cell_Atom_Set(set);
  EXPECT_EQ(set.Count, 0);
  EXPECT_EQ(set.Capacity(), 0);
}

TEST(CellAtomSet, ConversionsCheckTheirTargets) {
  Cell_Atom_Set set;
  Allocate_Cell_Atom_Set(1, 2, 0.0f, set);
  set.Labels[0] = "Fe1_2";
  set.Coords[0] = {0.1f, 0.2f, 0.3f};
  set.Charges[0] = 2;
  set.Moments[0] = 4;
  set.Labels[1] = "O3_1";
  Atom_List list;
  Allocate_Atom_List(3, list);
  // Marks a field that the conversion has no value for, to show that it writes into the existing
  // record.
  list.Atoms[0].Info = "kept";
  Init_Err_Atoms();
  ASSERT_TRUE(Cell_Atom_Set_To_Atom_List(set, list));
  EXPECT_EQ(list.Count, 2);
  const Atom_Record& a = list.Atoms[0];
  EXPECT_EQ(a.Label, "Fe1_2");
  EXPECT_EQ(a.Chem_Symbol, "Fe");
  EXPECT_EQ(a.Occ, 1.0f);
  EXPECT_EQ(a.Mult, 1);
  EXPECT_EQ(a.Charge, 2.0f);
  EXPECT_EQ(a.Moment, 4.0f);
  EXPECT_EQ(a.Info, "kept");

  Atom_List small;
  Allocate_Atom_List(1, small);
  // Two positions do not fit one record: the call fails, raises the error flag and leaves the
  // list's size alone.
  EXPECT_FALSE(Cell_Atom_Set_To_Atom_List(set, small));
  EXPECT_TRUE(Atoms_Error.flag);
  EXPECT_EQ(small.Count, 1);

  Atom_List three;
  Allocate_Atom_List(3, three);
  // Clears the flag raised by the refusal above, so that the next check sees a new error.
  Init_Err_Atoms();
  EXPECT_FALSE(Atom_List_To_Cell_Atom_Set(three, set));
  EXPECT_TRUE(Atoms_Error.flag);
  EXPECT_EQ(set.Count, 2);
  three.Atoms[0].Label = "Cu1";
  // Count and the vector are shortened together because Count has to match the number of records
  // held.
  three.Count = 1;
  three.Atoms.resize(1);
  EXPECT_TRUE(Atom_List_To_Cell_Atom_Set(three, set));
  EXPECT_EQ(set.Count, 1);
  EXPECT_EQ(set.Labels[0], "Cu1");
  EXPECT_EQ(set.Charges[0], 2.0f);  // not touched
}

TEST(LabelPairs, KeysAndMatches) {
  const std::string key = Label_Pair_Key("Fe1_2", "O3_1");
  // Each half is the label up to its underscore, padded or cut to four characters: "Fe1 " and "O3
  // ".
  EXPECT_EQ(key, "Fe1 O3  ");
  EXPECT_TRUE(Same_Label_Pair("O3_1", "Fe1_2", key));
  EXPECT_TRUE(Same_Label_Pair("Fe1_5", "O3_7", key));
  // A label without an underscore does not match, although Label_Pair_Key accepts one, as "Oxygen"
  // below shows.
  EXPECT_FALSE(Same_Label_Pair("Fe1", "O3_1", key));
  EXPECT_FALSE(Same_Label_Pair("Fe1_2", "O4_1", key));
  EXPECT_TRUE(Same_Label_Pair("Fe_2", "O_1", key));  // a root matches a longer half
  EXPECT_TRUE(Same_Label_Pair("_2", "O3_1", key));   // an empty root matches any half
  EXPECT_EQ(Label_Pair_Key("Fe123_1", "Oxygen"), "Fe12Oxyg");
}

}  // namespace
}  // namespace orbelin::crystal
