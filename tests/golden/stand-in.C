Press any key to continue . . . 
