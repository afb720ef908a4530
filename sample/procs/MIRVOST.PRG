* MIRVOST: the design directory of an application and its files.
? "Attributes of sample\pictures (10h: a directory):", LUGFATTR("sample\pictures")
? "First picture file:", LUGTFRST("sample\pictures\*.INT")
? "No data file: [", LUGTFRST("sample\pictures\*.DBF"), "]"
? "Attributes of a name that is not there:", LUGFATTR("sample\NOSUCH")
? "Printer ready:", ISPRINTER()
