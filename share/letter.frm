NLetter to a records office
                                                    ______________________
                                                    ______________________
                                                    ______________________

                                                    Date: ________________

To: ____________________________________
    ____________________________________
    ____________________________________


Dear Sir or Madam,

I am researching the family of ____________________________________________,
who lived in _________________________________ about the year ______________.

I would be grateful for a copy of the following record, or for word of where
it may be found:

    [ ] Birth or christening       [ ] Marriage        [ ] Death or burial
    [ ] Census entry               [ ] Will or probate [ ] Land record

    Name(s): _________________________________________________________________
    Date or years to search: _________________________________________________
    Place: ___________________________________________________________________
    Parents or spouse, if known: _____________________________________________

I enclose a self-addressed envelope and will gladly pay the usual fee; please
let me know if it is more than ______________.

Thank you for your help.

Yours faithfully,



________________________________________
