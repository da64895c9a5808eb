FirstName: 
LastName: 
E-mail: 
Telephone: 
Company: 
Address1: 
Address2: 
CityStateZip: 
Date: 
PicData: 5 1 2
Image: 5 1 2

e4c0
