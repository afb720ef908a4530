* SPENDAL: every file of a directory, with the directory's attributes.
? "Directory attributes:", LUGFATTR("sample\sys")
NAME = LUGTFRST("sample\sys\*.*")
DO WHILE NAME <> ""
  ? "Found:", NAME
  NAME = LUGTNEXT()
ENDDO
? "After the last:", "[", LUGTNEXT(), "]"
CURSOFF()
CURSON()
? "Printer ready:", ISPRINTER()
