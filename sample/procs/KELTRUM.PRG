* KELTRUM: a progress window that scrolls, the cursor shapes and the printer.
CLEARIT(5, 10, 10, 69)
CURSOFF()
STEP = 0
DO WHILE STEP <> 3
  CALL SCROLL WITH 5, 10, 10, 69, 1, "U"
  ? "Deleting, step", STEP
  STEP = 3
ENDDO
CURSONC()
CURSONM()
? "Printer ready:", ISPRINTER()
