#!/bin/sh
# Compiler launcher for the stub's i686 objects: compiles to assembly,
# declares each function section with alignment 1 ("x0"), then assembles.
# COFF otherwise gives every section 4-byte alignment and pads its size to
# it, some 1.3 KB of filler across the stub's one-section-per-function code;
# an alignment a function asks for (.align) still raises its own section's.
# Debian's GCC names its assembler by full path, so -B cannot replace it.
object=
prev=
for arg; do
  [ "$prev" = "-o" ] && object=$arg
  prev=$arg
done
case "$object" in
  *.obj) ;;
  *) exec "$@" ;;
esac
assembly="$object.s"
compiler=$1
shift
# The same command with -S instead of -c, writing the assembly.
first=1
prev=
for arg; do
  if [ $first = 1 ]; then set --; first=0; fi
  if [ "$prev" = "-o" ]; then
    set -- "$@" "$assembly"
  elif [ "$arg" = "-c" ]; then
    set -- "$@" -S
  else
    set -- "$@" "$arg"
  fi
  prev=$arg
done
"$compiler" "$@" || exit 1
sed -i 's/^\(\t\.section\t\.text\$[^,]*\),"x"$/\1,"x0"/' "$assembly" || exit 1
i686-w64-mingw32-as -o "$object" "$assembly" || exit 1
rm -f "$assembly"
