#pragma once
// The chemical formula and formula weight of an atom list, a molecular
// crystal (its free atoms and the atoms of all its molecules) or one
// molecule.  Every atom counts by the chemical symbol of its label or type
// (Chem_Symbol_From_Label: "C1" and "CA" count as C and Ca); atoms whose
// symbol is in no row of the element table (such as "DU") are left out.
// The formula lists the elements in the order of the element table, each
// followed by its count, 1 included ("H4C1"); more than 99999 atoms of one
// element show as "*****".  The weight sums count times atomic weight in
// that order.  Nothing to count gives a blank formula and weight 0.
#include <string>

#include "orbelin/crystal/atoms.h"
#include "orbelin/molecules/molecular_crystal.h"
#include "orbelin/molecules/molecule.h"

namespace orbelin::molecules {

void Get_Formula_Atoms(const crystal::Atom_List& atoms, std::string& formula,
                       float* weight = nullptr);
void Get_Formula_Crystal(const Molecular_Crystal& crystal, std::string& formula,
                         float* weight = nullptr);
void Get_Formula_Molecule(const Molecule_Type& molecule, std::string& formula,
                          float* weight = nullptr);

}  // namespace orbelin::molecules
