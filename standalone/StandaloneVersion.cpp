// Keeps the standalone library non-empty until its classes land.
namespace kaleonStandalone { int linkAnchor = 0; }
